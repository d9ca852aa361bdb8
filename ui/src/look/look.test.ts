import { describe, expect, it } from "vitest";
import ref from "./reference/colour-reference.json";
import { type Appearance, defaultAppearance, GLASS_DEFAULTS } from "./appearance";
import { parseHex } from "./colour";
import { fontFamily, fontFor, fontsFor } from "./fonts";
import { decodeLook, encodeLook } from "./lookCode";
import { withLook, withTheme } from "./looks";
import { normalizeAppearance } from "./normalize";
import { paletteFor, THEMES } from "./themes";
import { fastRendering, lookVariables, NOISE_IMAGE, showWindowControls } from "./variables";

const LINUX_UA = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";
const WINDOWS_UA = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/130.0";
const ANDROID_UA = "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36";

const look = (change: Record<string, unknown>): Appearance => normalizeAppearance({ ...defaultAppearance(), ...change });

// One channel may round a unit apart from the reference (see colour.test.ts).
function near(got: string, want: string): boolean {
  const nums = (t: string) => (t.startsWith("#") ? parseHex(t) : (t.match(/[\d.]+/g) ?? []).map(Number));
  const a = nums(got);
  const b = nums(want);
  return a.length === b.length && a.every((v, i) => Math.abs(v - b[i]) <= (i < 3 ? 1 : 1e-9));
}

describe("lookVariables", () => {
  type Case = (typeof ref.looks)[number];
  it.each(ref.looks.map((c) => [`${c.theme} ${c.mode} ${c.surface}${c.fast ? " fast" : ""}`, c] as [string, Case]))(
    "%s matches the reference",
    (_name, c) => {
      const a = look({
        theme: c.theme, surface: c.surface, rendering: c.fast ? "fast" : "quality",
        background: { kind: "mesh", intensity: 0.6 },
      });
      const v = lookVariables(a, c.mode === "dark", LINUX_UA);
      for (const [key, want] of Object.entries(c.vars)) {
        if (key === "--glass-blur") expect(v[key]).toBe(want);
        else expect(near(v[key], want), `${key}: ${v[key]} vs ${want}`).toBe(true);
      }
      const grains = v["--acrylic-grain"] === "none" ? 0 : v["--acrylic-grain"].split(NOISE_IMAGE).length - 1;
      expect(grains).toBe(c.grains);
      expect(v["--acrylic-blend"].split(", ")).toHaveLength(2 + Math.max(1, c.grains));
      expect(v["--acrylic-repeat"].split(", ")).toHaveLength(2 + Math.max(1, c.grains));
    },
  );

  it("gives every palette key and no empty value for every theme and mode", () => {
    for (const t of THEMES) {
      for (const dark of [false, true]) {
        const v = lookVariables(look({ theme: t.id }), dark, LINUX_UA);
        expect(Object.values(v).every((x) => typeof x === "string" && x.length > 0), `${t.id}`).toBe(true);
        expect(v["--paper"]).toBe(paletteFor(t.id, dark).paper);
      }
    }
  });

  it("keeps sub and dim as they are over a plain background, and the app opaque on Linux", () => {
    const v = lookVariables(look({ surface: "glass", background: { kind: "mesh" }, windowEffect: "mica" }), false, LINUX_UA);
    expect(v["--app-bg"]).toBe("#f4efe6");
    const plain = lookVariables(look({}), false, LINUX_UA);
    expect(plain["--sub"]).toBe("#6b6254");
    expect(plain["--dim"]).toBe("#978d7c");
  });

  it("lets a glass look over a backdrop show through on Windows only", () => {
    const a = look({ surface: "glass", background: { kind: "aurora" } });
    expect(lookVariables(a, true, WINDOWS_UA)["--app-bg"]).toBe("transparent");
    expect(lookVariables(look({ background: { kind: "aurora" } }), true, WINDOWS_UA)["--app-bg"]).toBe("#131210");
  });

  it("derives radius, density, grain and fonts", () => {
    const v = lookVariables(look({ radius: 10, density: "roomy", grain: 0.5, fonts: { display: "fraunces", ui: "system", mono: "fira" } }), true, LINUX_UA);
    expect([v["--radius-xs"], v["--radius-s"], v["--radius"], v["--radius-l"]]).toEqual(["5px", "7px", "10px", "16px"]);
    expect(v["--d"]).toBe("1.16");
    expect(v["--grain-opacity"]).toBe("0.045");
    expect(v["--font-display"]).toBe('"Fraunces Variable", "Iowan Old Style", Georgia, serif');
    expect(v["--font-ui"]).toBe('"Segoe UI Variable Text", "Segoe UI", system-ui, "Noto Sans", "DejaVu Sans", sans-serif');
    expect(v["--font-mono"]).toMatch(/^"Fira Code Variable", "Cascadia Code"/);
    expect(v["--shadow-1"]).toBe("0 1px 2px rgba(0, 0, 0, 0.3), 0 0 0 1px rgba(0, 0, 0, 0.2)");
  });
});

describe("withLook and withTheme", () => {
  const mine = look({
    name: "Mine", customCss: "body{}", mode: "light", accent: "#123456", radius: 20,
    glass: { ...GLASS_DEFAULTS, blur: 40, noise: 0.9 }, background: { kind: "dots", intensity: 0.1, image: "/p.png" },
  });

  it("starts a look's glass and background from their defaults", () => {
    const got = withLook(mine, "frosted");
    expect(got.glass).toEqual({ ...GLASS_DEFAULTS, blur: 22, opacity: 0.55, sheen: 0.55, edge: 0.7 });
    expect(got.background).toEqual({ ...defaultAppearance().background, kind: "aurora", intensity: 0.75 });
    expect(got).toMatchObject({ theme: "glasshouse", surface: "glass", tickets: "glass", accent: null, name: "Mine", customCss: "body{}", mode: "light", radius: 20 });
    expect(got.fonts).toEqual({ display: "fraunces", ui: "onest", mono: "jetbrains" });
  });

  it("keeps what a look does not set, and takes the mode a look sets", () => {
    const got = withLook(mine, "terminal");
    expect(got.mode).toBe("dark");
    expect(got.glass).toEqual(mine.glass);
    expect(got.radius).toBe(6);
  });

  it("changes nothing for an unknown look", () => {
    expect(withLook(mine, "neon")).toBe(mine);
  });

  it("sets the theme, resets the accent and takes its fonts when asked", () => {
    expect(withTheme(mine, "lagoon")).toMatchObject({ theme: "lagoon", accent: null, fonts: { display: "outfit", ui: "manrope", mono: "fira" } });
    expect(withTheme(mine, "lagoon", false).fonts).toEqual(mine.fonts);
  });
});

describe("fonts", () => {
  it.each([
    ["jetbrains", "display", "young"],
    ["sora", "display", "sora"],
    ["sora", "mono", "jetbrains"],
    ["nunito", "display", "young"],
    ["nunito", "ui", "nunito"],
    ["nothing", "ui", "hanken"],
  ] as const)("fontFor(%s, %s) is %s", (id, role, want) => expect(fontFor(id, role).id).toBe(want));

  it("lists each role's fonts in table order", () => {
    expect(fontsFor("mono").map((f) => f.id)).toEqual(["jetbrains", "geistmono", "fira", "plexmono", "spacemono", "systemmono"]);
    expect(fontsFor("display").map((f) => f.id).slice(0, 8)).toEqual(["young", "fraunces", "playfair", "newsreader", "dmserif", "bricolage", "sora", "outfit"]);
    expect(fontsFor("ui")).toHaveLength(13);
  });

  it("gives sans fallbacks to a sans display face and the stack alone to the system fonts", () => {
    expect(fontFamily(fontFor("inter", "display"), "display")).toMatch(/^"Inter Variable", "Segoe UI Variable Text"/);
    expect(fontFamily(fontFor("systemmono", "mono"), "mono")).toBe('"Cascadia Code", Consolas, ui-monospace, "DejaVu Sans Mono", monospace');
  });
});

describe("look codes", () => {
  const sender = look({ name: "Sender's", customCss: "a{color:red}", theme: "sakura", accent: "#c24a73", background: { kind: "image", image: "/home/me/cat.png" } });
  const receiver = look({ name: "Mine", customCss: "b{}" });

  it("travels without the image path, keeping the receiver's name and CSS", () => {
    const code = encodeLook(sender);
    expect(code.startsWith("vesk-look:")).toBe(true);
    expect(atob(code.slice(10))).not.toContain("cat.png");
    const got = decodeLook(`  ${code}\n`, receiver)!;
    expect(got).toEqual({ ...sender, name: "Mine", customCss: "b{}", background: { ...sender.background, image: null } });
  });

  it("carries non-ASCII text as UTF-8", () => {
    const code = encodeLook(look({ theme: "matcha" }));
    expect(decodeLook(code, look({ name: "Grüße ✓" }))?.name).toBe("Grüße ✓");
  });

  it("clamps what a code carries", () => {
    const raw = JSON.stringify({ uiScale: 9, theme: "neon", background: { image: "/etc/passwd" } });
    const got = decodeLook(`vesk-look:${btoa(raw)}`, receiver)!;
    expect(got).toMatchObject({ uiScale: 1.3, theme: "bistro" });
    expect(got.background.image).toBeNull();
  });

  it.each([
    ["a line break inside", (c: string) => `${c.slice(0, 20)}\n${c.slice(20)}`],
    ["no prefix", (c: string) => c.slice(10)],
    ["another prefix", (c: string) => `look:${c.slice(10)}`],
    ["non-Base64 characters", (c: string) => `${c}*`],
    ["Base64 that is not JSON", () => `vesk-look:${btoa("hello")}`],
    ["JSON that is not a record", () => `vesk-look:${btoa("[1,2]")}`],
    ["bytes that are not UTF-8", () => `vesk-look:${btoa("\xff\xfe{}")}`],
    ["bad Base64 padding", () => "vesk-look:abc"],
    ["nothing after the prefix", () => "vesk-look:"],
  ])("gives null for %s", (_name, spoil) => {
    expect(decodeLook(spoil(encodeLook(sender)), receiver)).toBeNull();
  });
});

describe("platform rules", () => {
  it.each([
    ["auto", LINUX_UA, true],
    ["auto", WINDOWS_UA, false],
    ["auto", ANDROID_UA, false],
    ["auto", "Mozilla/5.0 (X11; FreeBSD amd64)", true],
    ["quality", LINUX_UA, false],
    ["fast", WINDOWS_UA, true],
  ] as const)("rendering %s under %s is fast: %s", (rendering, ua, want) => {
    expect(fastRendering(look({ rendering }), ua)).toBe(want);
  });

  it.each([
    ["auto", "linux", false],
    ["auto", "windows", true],
    ["auto", "macos", true],
    ["show", "linux", true],
    ["hide", "windows", false],
  ] as const)("window controls %s on %s: %s", (windowControls, platform, want) => {
    expect(showWindowControls(look({ windowControls }), platform)).toBe(want);
  });
});
