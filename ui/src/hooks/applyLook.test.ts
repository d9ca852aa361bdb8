import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultAppearance, type Appearance } from "../look/appearance";
import { normalizeAppearance } from "../look/normalize";

// Each test gets fresh module state: the remembered native tuple and font loads.
async function fresh() {
  vi.resetModules();
  return { ...(await import("./applyLook")), ...(await import("../look/fonts")) };
}

const look = (change: Partial<Appearance>) => normalizeAppearance({ ...defaultAppearance(), ...change });

describe("applyLook", () => {
  const op = vi.fn(() => Promise.resolve(null));

  beforeEach(() => {
    vi.useFakeTimers();
    op.mockClear();
    window.__VESK_IPC__ = { label: "main", op, invoke: vi.fn(), listen: vi.fn(() => () => {}) };
    document.head.innerHTML = "";
    document.documentElement.removeAttribute("style");
  });
  afterEach(() => {
    vi.useRealTimers();
    delete window.__VESK_IPC__;
  });

  it("sets the variables, the switches and the colour scheme on the root", async () => {
    const { applyLook } = await fresh();
    applyLook(look({ mode: "dark", theme: "midnight", surface: "glass", ticketTilt: false, background: { ...defaultAppearance().background, kind: "grid" } }));
    const root = document.documentElement;
    expect(root.style.getPropertyValue("--bg")).toBe("#0b0d17");
    expect(root.style.colorScheme).toBe("dark");
    expect({ ...root.dataset }).toMatchObject({
      theme: "dark", palette: "midnight", surface: "glass", density: "cozy", motion: "full", tickets: "paper",
      tilt: "off", sidebar: "full", bg: "grid", effect: "none", titlebar: "custom",
    });
    expect(["fast", "quality"]).toContain(root.dataset.render);
  });

  it("asks the native side once, 180 ms after the last of several quick changes", async () => {
    const { applyLook } = await fresh();
    for (const uiScale of [1.05, 1.1, 1.2]) {
      applyLook(look({ uiScale, titlebar: "native" }));
      vi.advanceTimersByTime(100);
    }
    expect(op).not.toHaveBeenCalled();
    vi.advanceTimersByTime(80);
    expect(op.mock.calls).toEqual([
      ["webview_set_zoom", { factor: 1.2 }],
      ["window_set_decorations", { decorated: true }],
      ["window_set_effects", { effect: null, color: null }],
    ]);
    op.mockClear();
    applyLook(look({ uiScale: 1.2, titlebar: "native", accent: "#123456" }));
    vi.advanceTimersByTime(1000);
    expect(op).not.toHaveBeenCalled();
  });

  it("drops a pending native change when the look returns to what was applied", async () => {
    const { applyLook } = await fresh();
    applyLook(look({}));
    vi.advanceTimersByTime(200);
    op.mockClear();
    applyLook(look({ uiScale: 1.3 }));
    vi.advanceTimersByTime(50);
    applyLook(look({}));
    vi.advanceTimersByTime(500);
    expect(op).not.toHaveBeenCalled();
  });

  it("ignores native failures", async () => {
    const { applyLook } = await fresh();
    op.mockImplementation(() => Promise.reject("window_set_decorations isn't allowed in the window quick."));
    applyLook(look({ uiScale: 0.9 }));
    vi.advanceTimersByTime(200);
    await vi.runAllTimersAsync();
    expect(op).toHaveBeenCalledTimes(3);
  });

  it("zooms the body in a browser, cleared at 1", async () => {
    delete window.__VESK_IPC__;
    const { applyLook } = await fresh();
    applyLook(look({ uiScale: 1.25 }));
    vi.advanceTimersByTime(180);
    expect(document.body.style.zoom).toBe("1.25");
    applyLook(look({}));
    vi.advanceTimersByTime(180);
    expect(document.body.style.zoom).toBe("");
  });

  it("keeps the custom CSS element in step: made, replaced only on change, removed when blank", async () => {
    const { applyLook, CUSTOM_CSS_ID } = await fresh();
    applyLook(look({ customCss: "a { color: red }" }));
    const style = document.getElementById(CUSTOM_CSS_ID)!;
    expect(style.tagName).toBe("STYLE");
    expect(style.textContent).toBe("a { color: red }");
    const text = style.firstChild;
    applyLook(look({ customCss: "a { color: red }", radius: 3 }));
    expect(document.getElementById(CUSTOM_CSS_ID)).toBe(style);
    expect(style.firstChild).toBe(text);
    applyLook(look({ customCss: "b {}" }));
    expect(document.getElementById(CUSTOM_CSS_ID)!.textContent).toBe("b {}");
    expect(document.querySelectorAll(`#${CUSTOM_CSS_ID}`)).toHaveLength(1);
    applyLook(look({ customCss: "  \n " }));
    expect(document.getElementById(CUSTOM_CSS_ID)).toBeNull();
  });

  it("holds custom CSS off while a secret is asked for, even across new looks", async () => {
    const { applyLook, holdCustomCssOff, CUSTOM_CSS_ID } = await fresh();
    applyLook(look({ customCss: "a {}" }));
    const media = () => document.getElementById(CUSTOM_CSS_ID)?.getAttribute("media");
    expect(media()).toBe("all");
    const lockScreen = holdCustomCssOff();
    expect(media()).toBe("not all");
    applyLook(look({ customCss: "b {}" }));
    expect(media()).toBe("not all");
    const quick = holdCustomCssOff();
    lockScreen();
    lockScreen();
    expect(media()).toBe("not all");
    quick();
    expect(media()).toBe("all");
  });

  it("links the chosen fonts' sheets, but none for the families of the main sheet", async () => {
    const { applyLook } = await fresh();
    applyLook(look({}));
    expect(document.head.querySelectorAll("link[data-font]")).toHaveLength(0);
    applyLook(look({ fonts: { display: "fraunces", ui: "system", mono: "fira" } }));
    expect(document.head.querySelectorAll("link[data-font]")).toHaveLength(2);
  });
});

describe("loadFont", () => {
  beforeEach(() => {
    document.head.innerHTML = "";
  });
  const links = () => [...document.head.querySelectorAll<HTMLLinkElement>("link[data-font]")];

  it("shares one load between callers", async () => {
    const { loadFont, fontFor } = await fresh();
    const a = loadFont(fontFor("inter", "ui"));
    const b = loadFont(fontFor("inter", "ui"));
    expect(a).toBe(b);
    expect(links()).toHaveLength(1);
    links()[0].dispatchEvent(new Event("load"));
    await expect(a).resolves.toBeUndefined();
    expect(loadFont(fontFor("inter", "ui"))).toBe(a);
  });

  it("forgets a failed load so that the next call retries", async () => {
    const { loadFont, fontFor } = await fresh();
    const first = loadFont(fontFor("geist", "ui"));
    links()[0].dispatchEvent(new Event("error"));
    await expect(first).rejects.toThrow();
    expect(links()).toHaveLength(0);
    const second = loadFont(fontFor("geist", "ui"));
    expect(second).not.toBe(first);
    expect(links()).toHaveLength(1);
    links()[0].dispatchEvent(new Event("load"));
    await expect(second).resolves.toBeUndefined();
  });

  it("loads nothing for the system stacks", async () => {
    const { loadFont, fontFor } = await fresh();
    await loadFont(fontFor("system", "ui"));
    await loadFont(fontFor("systemmono", "mono"));
    expect(links()).toHaveLength(0);
  });
});

describe("facesReady", () => {
  let pending: ((value: unknown) => void)[] = [];
  const load = vi.fn((_font: string) => new Promise((resolve) => pending.push(resolve)));
  beforeEach(() => {
    document.head.innerHTML = "";
    pending = [];
    load.mockClear();
    Object.defineProperty(document, "fonts", { value: { load }, configurable: true });
  });
  afterEach(() => {
    delete (document as { fonts?: unknown }).fonts;
  });
  const links = () => [...document.head.querySelectorAll<HTMLLinkElement>("link[data-font]")];
  const asked = () => load.mock.calls.map(([font]) => font);
  const turn = () => new Promise((r) => setTimeout(r, 0));
  const weights = (family: string) => [400, 500, 600, 700].map((w) => `${w} 1em "${family}"`);

  it("asks for each chosen face once its sheet is in, and settles when every one has loaded", async () => {
    const { facesReady } = await fresh();
    let settled = false;
    const ready = facesReady({ display: "young", ui: "inter", mono: "systemmono" }, 60_000).then(() => { settled = true; });
    await turn();
    // The main sheet's family needs no sheet of its own; the system stack has no face to fetch.
    expect(asked()).toEqual(weights("Young Serif"));
    expect(links()).toHaveLength(1);
    links()[0].dispatchEvent(new Event("load"));
    await turn();
    expect(asked().slice(4)).toEqual(weights("Inter Variable"));
    pending.slice(0, 7).forEach((resolve) => resolve([]));
    await turn();
    expect(settled).toBe(false);
    pending[7]([]);
    await ready;
  });

  it("settles for a sheet that failed, asking nothing of it", async () => {
    const { facesReady } = await fresh();
    const ready = facesReady({ display: "fraunces", ui: "system", mono: "systemmono" }, 60_000);
    links()[0].dispatchEvent(new Event("error"));
    await ready;
    expect(asked()).toEqual([]);
  });

  it("waits no longer than its cap for faces that never arrive", async () => {
    const { facesReady } = await fresh();
    await facesReady({ display: "young", ui: "hanken", mono: "jetbrains" }, 5);
    expect(asked()).toHaveLength(12);
  });
});
