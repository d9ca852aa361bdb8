import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { defaultAppearance, type Appearance } from "../../look/appearance";
import { encodeLook } from "../../look/lookCode";
import { withLook } from "../../look/looks";
import { resetStore, useStore } from "../../store/store";
import { type FakeBridge, installBridge, removeBridge } from "../../test/fakeBridge";
import { PANE_VIEWS } from "./paneViews";
import { SETTINGS_INDEX } from "./settingsIndex";

let bridge: FakeBridge;
beforeEach(() => {
  // Fake timers throughout: a toast's real dismissal timer from an earlier test would take this test's toast.
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
  resetStore();
  bridge = installBridge({ settings_set: (a) => a.settings });
});
afterEach(() => {
  cleanup();
  removeBridge();
  vi.useRealTimers();
});

const look = () => useStore.getState().settings.appearance;
const setLook = (change: Partial<Appearance>) =>
  useStore.setState({ settings: { ...useStore.getState().settings, appearance: { ...look(), ...change } } });
const lastToast = () => useStore.getState().toasts.at(-1);
const show = (pane: "appearance" | "glass" | "home" | "layout" | "advanced") => {
  const Pane = PANE_VIEWS[pane];
  return render(<Pane />);
};

describe("the look panes", () => {
  it.each(["appearance", "glass", "home", "layout", "advanced"] as const)(
    "%s holds every block the settings index names for it, and no stand-in",
    (pane) => {
      const { container } = show(pane);
      for (const row of SETTINGS_INDEX.filter((r) => r.pane === pane)) {
        expect(container.querySelector(`#set-${row.block}`), `${row.label} → set-${row.block}`).not.toBeNull();
        expect(container.querySelector(`#set-${row.block}-title`)).not.toBeNull();
      }
      expect(container.textContent).not.toContain("isn't built yet");
    },
  );
});

describe("Your name", () => {
  const field = () => screen.getByRole("textbox", { name: "Your name" });
  const sample = () => document.querySelector(".set-greeting-sample")!.textContent;

  it("saves the trimmed name 450 ms after the last key, with a live greeting under it", () => {
    vi.useFakeTimers({ now: new Date(2026, 11, 15, 9, 0), toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
    show("appearance");
    expect(field().getAttribute("maxlength")).toBe("40");
    expect(field().getAttribute("placeholder")).toBe("Your first name");
    expect(sample()).toBe("Good morning.");
    fireEvent.change(field(), { target: { value: "  An" } });
    act(() => vi.advanceTimersByTime(300));
    fireEvent.change(field(), { target: { value: "  Ana " } });
    expect(sample()).toBe("Good morning, Ana.");
    act(() => vi.advanceTimersByTime(449));
    expect(look().name).toBe("");
    act(() => vi.advanceTimersByTime(1));
    expect(look().name).toBe("Ana");
    // The field keeps what is typed while it is being typed.
    expect((field() as HTMLInputElement).value).toBe("  Ana ");
  });

  it.each([
    ["leaving the field", (el: HTMLElement) => fireEvent.blur(el)],
    ["Enter", (el: HTMLElement) => fireEvent.keyDown(el, { key: "Enter" })],
  ])("saves at once on %s", (_, finish) => {
    show("appearance");
    fireEvent.change(field(), { target: { value: " Bo " } });
    finish(field());
    expect(look().name).toBe("Bo");
    expect((field() as HTMLInputElement).value).toBe("Bo");
  });

  it("follows a name put back from elsewhere", () => {
    show("appearance");
    act(() => setLook({ name: "Chef" }));
    expect((field() as HTMLInputElement).value).toBe("Chef");
  });
});

describe("Start from a look", () => {
  const pick = (name: string) => fireEvent.click(within(document.getElementById("set-looks")!).getByText(name));

  it("from a look of the user's own, toasts with an Undo that brings it back", () => {
    setLook({ accent: "#123456", radius: 5 });
    const before = look();
    show("appearance");
    pick("Frosted glass");
    expect(look()).toEqual(withLook(before, "frosted"));
    expect(lastToast()?.text).toBe("Frosted glass is on.");
    act(() => lastToast()!.action!.run());
    expect(look()).toEqual(before);
  });

  it("from a named look, just switches", () => {
    show("appearance");
    pick("Night shift");
    expect(look().theme).toBe("midnight");
    expect(useStore.getState().toasts).toHaveLength(0);
  });
});

describe("reset links", () => {
  it("show once a key of their group changes, put the shipped values back, and Undo restores the look", () => {
    show("layout");
    expect(screen.queryByRole("button", { name: "Reset layout and motion" })).toBeNull();
    act(() => setLook({ radius: 3, sidebar: "compact", theme: "matcha" }));
    fireEvent.click(screen.getByRole("button", { name: "Reset layout and motion" }));
    expect(look().radius).toBe(9);
    expect(look().sidebar).toBe("full");
    expect(look().theme).toBe("matcha");
    expect(lastToast()?.text).toBe("Layout and motion back to how Vesk ships.");
    act(() => lastToast()!.action!.run());
    expect(look().radius).toBe(3);
    expect(look().sidebar).toBe("compact");
  });
});

describe("Home widgets", () => {
  it("splits the switches by what the layout shows, the rest in a closed disclosure", () => {
    show("home");
    const on = screen.getByRole("group", { name: "Widgets on Service" });
    expect(within(on).getAllByRole("switch")).toHaveLength(5);
    expect(screen.getByText("The parts of Service you can switch on or off.")).toBeTruthy();
    const more = screen.getByText("4 more for other layouts").closest("details")!;
    expect(more.open).toBe(false);
    expect(within(more).getByText("Service doesn't show these. They apply when you switch to a layout that does.")).toBeTruthy();
    const other = within(more).getByRole("group", { name: "Widgets for other layouts" });
    fireEvent.click(within(other).getByRole("switch", { name: /Clock/ }));
    expect(look().widgets.clock).toBe(false);
    act(() => setLook({ home: "bento" }));
    expect(within(screen.getByRole("group", { name: "Widgets on Bento" })).getAllByRole("switch")).toHaveLength(9);
    expect(screen.queryByText(/more for other layouts/)).toBeNull();
  });

  it("Open Home goes to the home page", () => {
    show("home");
    fireEvent.click(screen.getByRole("button", { name: "Open Home" }));
    expect(useStore.getState().route).toEqual({ view: "today" });
  });
});

describe("the reduced-motion note", () => {
  it("shows while the system asks for less motion and motion is full, following the system live", () => {
    const listeners = new Set<() => void>();
    let reduce = true;
    vi.stubGlobal("matchMedia", (query: string) => ({
      get matches() { return query.includes("reduced-motion") && reduce; },
      media: query,
      addEventListener: (_: string, cb: () => void) => listeners.add(cb),
      removeEventListener: (_: string, cb: () => void) => listeners.delete(cb),
    }));
    try {
      show("layout");
      const note = "Your system asks for less motion, so Vesk keeps still either way.";
      expect(screen.getByText(note)).toBeTruthy();
      act(() => setLook({ motion: "reduced" }));
      expect(screen.queryByText(note)).toBeNull();
      act(() => setLook({ motion: "full" }));
      reduce = false;
      act(() => listeners.forEach((cb) => cb()));
      expect(screen.queryByText(note)).toBeNull();
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("Window", () => {
  it.each([
    ["linux", "How the window meets your desktop.", true],
    ["windows", "Let the desktop show through, and choose who draws the title bar.", false],
  ])("on %s", (platform, hint, opaqueNote) => {
    useStore.setState({ platform });
    show("glass");
    const block = within(document.getElementById("set-window")!);
    expect(block.getByText(hint)).toBeTruthy();
    expect(!!block.queryByText(/The window itself stays opaque/)).toBe(opaqueNote);
    expect(block.getByRole("radiogroup", { name: "Title bar" })).toBeTruthy();
    expect(block.queryByRole("radiogroup", { name: "Sidebar" })).toBeNull();
  });
});

describe("Custom CSS", () => {
  const area = () => screen.getByRole("textbox", { name: "Your CSS" }) as HTMLTextAreaElement;

  it("saves 320 ms after the last change and at once on blur, counting as it goes", () => {
    show("advanced");
    expect(screen.getByText("0 lines · 0 / 20,000")).toBeTruthy();
    fireEvent.change(area(), { target: { value: "a {}" } });
    act(() => vi.advanceTimersByTime(319));
    expect(look().customCss).toBe("");
    expect(screen.getByText("1 line · 4 / 20,000")).toBeTruthy();
    act(() => vi.advanceTimersByTime(1));
    expect(look().customCss).toBe("a {}");
    fireEvent.change(area(), { target: { value: "a {}\nb {}" } });
    fireEvent.blur(area());
    expect(look().customCss).toBe("a {}\nb {}");
  });

  it("Clear empties it at once, and Undo brings the text back", () => {
    setLook({ customCss: "body { color: red }" });
    show("advanced");
    const clear = screen.getByRole("button", { name: "Clear" });
    fireEvent.click(clear);
    expect(look().customCss).toBe("");
    expect(area().value).toBe("");
    expect((clear as HTMLButtonElement).disabled).toBe(true);
    expect(lastToast()?.text).toBe("Custom CSS cleared.");
    act(() => lastToast()!.action!.run());
    expect(look().customCss).toBe("body { color: red }");
    expect(area().value).toBe("body { color: red }");
  });

  it("offers the fourteen variables and puts one at the cursor, in place of the selection", () => {
    setLook({ customCss: "a { color: red; }" });
    show("advanced");
    const inserts = screen.getAllByRole("button", { name: /^Insert var\(/ });
    expect(inserts).toHaveLength(14);
    expect(inserts[0].getAttribute("title")).toBe("Insert var(--accent)");
    area().setSelectionRange(11, 14);
    fireEvent.click(inserts[0]);
    expect(area().value).toBe("a { color: var(--accent); }");
    expect(area().selectionStart).toBe(24);
    expect(area().selectionEnd).toBe(24);
    expect(document.activeElement).toBe(area());
  });

  it("follows Ctrl Shift 0 emptying it elsewhere", () => {
    setLook({ customCss: "x {}" });
    show("advanced");
    act(() => setLook({ customCss: "" }));
    expect(area().value).toBe("");
  });
});

describe("Share a look", () => {
  it("applies a pasted code, keeping the name and CSS, and Undo brings the look back", () => {
    setLook({ name: "Ana", customCss: "a{}" });
    const before = look();
    const code = encodeLook({ ...withLook(defaultAppearance(), "garden"), name: "Other" });
    show("advanced");
    fireEvent.change(screen.getByRole("textbox", { name: "Paste a look code" }), { target: { value: code } });
    fireEvent.click(screen.getByRole("button", { name: "Use this look" }));
    expect(look().theme).toBe("matcha");
    expect(look().name).toBe("Ana");
    expect(look().customCss).toBe("a{}");
    expect(lastToast()?.text).toBe("Look applied.");
    act(() => lastToast()!.action!.run());
    expect(look()).toEqual(before);
  });
});

describe("Start over", () => {
  const answer = async (yes: boolean) => {
    await act(async () => useStore.getState().confirmRequest!.answer(yes));
  };

  it("Reset appearance asks, then ships the look with the name kept; Undo puts it back", async () => {
    setLook({ ...withLook(defaultAppearance(), "terminal"), name: "Ana", customCss: "a{}" });
    const before = look();
    show("advanced");
    fireEvent.click(screen.getByRole("button", { name: "Reset appearance…" }));
    const asked = useStore.getState().confirmRequest!;
    expect(asked).toMatchObject({ title: "Reset appearance?", confirm: "Reset appearance", danger: true });
    expect(asked.body).toContain("Your name stays.");
    await answer(false);
    expect(look()).toEqual(before);
    fireEvent.click(screen.getByRole("button", { name: "Reset appearance…" }));
    await answer(true);
    expect(look()).toEqual({ ...defaultAppearance(), name: "Ana" });
    expect(lastToast()?.text).toBe("Appearance reset.");
    act(() => lastToast()!.action!.run());
    expect(look()).toEqual(before);
  });

  it("Run setup again asks, then saves onboarded false", async () => {
    useStore.setState({ settings: { ...useStore.getState().settings, onboarded: true } });
    show("advanced");
    fireEvent.click(screen.getByRole("button", { name: "Run setup again…" }));
    expect(useStore.getState().confirmRequest).toMatchObject({ title: "Run setup again?", confirm: "Run setup" });
    await answer(true);
    expect(useStore.getState().settings.onboarded).toBe(false);
    expect(bridge.calls.find((c) => c.cmd === "settings_set")?.args.settings).toMatchObject({ onboarded: false });
  });
});
