import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import { defaultAppearance, type Appearance } from "../look/appearance";
import { normalizeAppearance } from "../look/normalize";
import { resetStore, useStore } from "../store/store";
import { Backdrop, backdropSeeThrough } from "./Backdrop";
import { acquireImage, cachedImages, releaseImage, setImageLoader, toAddress } from "./imageCache";
import { dailyPack, flourPuffs, resolvePack, seeded, terrazzoChips } from "./packs";
import { parseColour } from "./aurora";

const look = (change: Record<string, unknown>): Appearance => normalizeAppearance({ ...defaultAppearance(), ...change });
const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));

describe("the seeded generator", () => {
  // state = state x 1664525 + 1013904223 mod 2^32, worked out in exact integer arithmetic.
  it.each([
    [7, [1025555898, 3923423697, 2630631676]],
    [21, [1048859248, 787464975, 852153634]],
  ])("seed %i draws the states %j over 2^32", (seed, states) => {
    const next = seeded(seed);
    for (const s of states) expect(next()).toBe(s / 2 ** 32);
  });

  it("makes the same 64 chips and nine clouds every time, once a page", () => {
    const chips = terrazzoChips();
    expect(chips).toHaveLength(64);
    expect(terrazzoChips()).toBe(chips);
    expect(chips.filter((c) => c.fill === "ink")).toHaveLength(8);
    expect(chips[1].fill).toBe("glow-2");
    expect(chips[0].points.split(" ").length).toBeGreaterThanOrEqual(4);
    expect(chips.every((c) => /^(-?\d+(\.\d)?,-?\d+(\.\d)? ?)+$/.test(c.points))).toBe(true);
    const puffs = flourPuffs();
    expect(puffs.map((p) => p.warm)).toEqual([false, false, false, true, false, false, false, true, false]);
    expect(puffs[0]).toMatchObject({ cx: Math.round(1200 * (1048859248 / 2 ** 32) * 10) / 10, cy: Math.round(800 * (787464975 / 2 ** 32) * 10) / 10 });
  });
});

describe("packs", () => {
  it.each([
    [new Date(2026, 0, 1, 9), "linen"],
    [new Date(2026, 0, 2, 23, 59), "terrazzo"],
    [new Date(2026, 0, 9), "linen"],
    [new Date(2024, 11, 31), "tiles"],
    [new Date(2026, 2, 30, 12), "linen"],
  ])("dailyPack(%s) is %s", (date, want) => expect(dailyPack(date)).toBe(want));

  it("resolves daily, a known pack and anything else", () => {
    expect(resolvePack("daily", new Date(2026, 0, 2))).toBe("terrazzo");
    expect(resolvePack("marble")).toBe("marble");
    expect(resolvePack("wallpaper")).toBe("linen");
  });
});

describe("the image cache", () => {
  let made: string[];
  let revoked: string[];
  beforeEach(() => {
    made = [];
    revoked = [];
    URL.createObjectURL = vi.fn(() => {
      made.push(`blob:${made.length}`);
      return made[made.length - 1];
    });
    URL.revokeObjectURL = vi.fn((u: string) => void revoked.push(u));
  });
  afterEach(() => setImageLoader(null));

  it("turns Base64 data into a blob address and leaves other text alone", () => {
    expect(toAddress("data:image/jpeg;base64,/9j/")).toBe("blob:0");
    expect(toAddress("data:;base64,iVBO")).toBe("blob:1");
    expect(toAddress("data:image/png;base64,***")).toBe("data:image/png;base64,***");
    expect(toAddress("asset://x.png")).toBe("asset://x.png");
  });

  it("keeps the three most recent unused images and releases the rest", async () => {
    setImageLoader(async () => "data:image/png;base64,iVBO");
    const paths = ["/1.png", "/2.png", "/3.png", "/4.png", "/5.png"];
    for (const p of paths) await acquireImage(p).load;
    const shared = acquireImage("/1.png");
    expect(made).toHaveLength(5);
    await shared.load;
    releaseImage("/1.png");
    expect(cachedImages()).toEqual(paths);
    for (const p of paths) releaseImage(p);
    expect(cachedImages().sort()).toEqual(["/3.png", "/4.png", "/5.png"]);
    expect(revoked.sort()).toEqual(["blob:0", "blob:1"]);
    for (const p of ["/3.png", "/4.png", "/5.png", "/9.png"]) {
      const e = acquireImage(p);
      await e.load;
      releaseImage(p);
    }
    expect(cachedImages().sort()).toEqual(["/4.png", "/5.png", "/9.png"]);
  });

  it("forgets a failed load so the next use asks again", async () => {
    const load = vi.fn(async () => {
      throw new Error("no such file");
    });
    setImageLoader(load);
    await acquireImage("/gone.png").load.catch(() => {});
    await Promise.resolve();
    expect(cachedImages()).not.toContain("/gone.png");
    await acquireImage("/gone.png").load.catch(() => {});
    expect(load).toHaveBeenCalledTimes(2);
  });
});

describe("Backdrop", () => {
  beforeEach(() => resetStore());
  afterEach(() => {
    cleanup();
    setImageLoader(null);
  });
  const setLook = (a: Appearance, platform = "linux") =>
    useStore.setState({ platform, settings: { ...useStore.getState().settings, appearance: a } });
  const root = (c: HTMLElement) => c.querySelector(".backdrop") as HTMLElement;

  it("shows the gradient art for a picture that cannot be read", async () => {
    setImageLoader(async () => {
      throw new Error("unreadable");
    });
    setLook(look({ background: { kind: "image", image: "/broken.png" } }));
    const { container } = render(<Backdrop />);
    await flush();
    expect(root(container).dataset.kind).toBe("gradient");
    expect(container.querySelector(".bd-image")).toBeNull();
  });

  it("shows a readable picture under its veil", async () => {
    setImageLoader(async () => "asset://cat.png");
    setLook(look({ background: { kind: "image", image: "/cat.png" } }));
    const { container } = render(<Backdrop />);
    await flush();
    expect(root(container).dataset.kind).toBe("image");
    expect((container.querySelector(".bd-image") as HTMLElement).style.backgroundImage).toContain("asset://cat.png");
    expect(container.querySelector(".bd-veil")).not.toBeNull();
  });

  it("shows the mesh art for an aurora without WebGL", async () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    setLook(look({ background: { kind: "aurora" } }));
    const { container } = render(<Backdrop />);
    await flush();
    expect(root(container).dataset.kind).toBe("mesh");
    expect(container.querySelector(".bd-art")!.getAttribute("data-art")).toBe("mesh");
    vi.restoreAllMocks();
  });

  it("draws the chosen pack, and daily as today's", () => {
    setLook(look({ background: { kind: "pack", pack: "pans" } }));
    const { container } = render(<Backdrop />);
    expect(container.querySelector("svg")!.dataset.pack).toBe("pans");
    expect(container.querySelectorAll("circle").length).toBeGreaterThan(20);
    expect((container.querySelector(".bd-pack") as HTMLElement).dataset.moving).toBe("on");
  });

  it.each([
    ["the look asks for reduced motion", { motion: "reduced" }],
    ["the pack is set to stand still", { background: { kind: "pack", speed: 0.005 } }],
  ])("does not drift a pack when %s", (_name, change) => {
    setLook(look({ background: { kind: "pack" }, ...change }));
    const { container } = render(<Backdrop />);
    expect((container.querySelector(".bd-pack") as HTMLElement).dataset.moving).toBe("off");
  });

  it("is never see-through on Linux, whatever the window effect", () => {
    const glassy = look({ surface: "glass", windowEffect: "mica", background: { kind: "mesh" } });
    for (const [platform, shell, contained, want] of [
      ["linux", true, false, false], ["linux", false, true, false], ["windows", true, false, true],
      ["windows", false, true, true], ["windows", false, false, false],
    ] as const) {
      expect(backdropSeeThrough({ contained, inShell: shell, platform, appearance: glassy }), `${platform} ${shell} ${contained}`).toBe(want);
    }
    expect(backdropSeeThrough({ contained: true, inShell: true, platform: "windows", appearance: { ...glassy, surface: "solid" } })).toBe(false);
    expect(backdropSeeThrough({ contained: true, inShell: true, platform: "windows", appearance: { ...glassy, windowEffect: "none" } })).toBe(false);
    setLook(glassy);
    const { container } = render(<Backdrop contained />);
    expect(root(container).dataset.seeThrough).toBe("off");
  });

  it("carries a previewed look's own colours on its element", () => {
    setLook(look({ theme: "bistro", mode: "light" }));
    const { container } = render(<Backdrop contained appearance={look({ theme: "midnight", mode: "dark" })} />);
    const el = root(container);
    expect(el.style.getPropertyValue("--bg")).toBe("#0b0d17");
    expect(el.style.getPropertyValue("--bg-intensity")).toBe("0.6");
    expect(el.classList.contains("bd-contained")).toBe(true);
  });
});

describe("aurora colour reading", () => {
  it.each([
    ["#fff", [1, 1, 1]],
    ["#ff0000", [1, 0, 0]],
    ["rgb(255, 0, 51)", [1, 0, 0.2]],
    ["rgba(0, 255, 0, 0.5)", [0, 1, 0]],
    ["  #000000 ", [0, 0, 0]],
    ["", null],
    ["hsl(0 0% 0%)", null],
  ])("reads %j", (text, want) => expect(parseColour(text)).toEqual(want));
});
