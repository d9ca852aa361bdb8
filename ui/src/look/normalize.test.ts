import { describe, expect, it } from "vitest";
import { defaultAppearance } from "./appearance";
import { normalizeAppearance } from "./normalize";

describe("normalizeAppearance", () => {
  it.each<[string, unknown]>([["null", null], ["a string", "bistro"], ["a list", [1, 2]], ["a number", 3]])(
    "gives the defaults for %s",
    (_name, value) => {
      expect(normalizeAppearance(value)).toEqual(defaultAppearance());
    },
  );

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["a uiScale of 2 is clamped", { uiScale: 2 }, { uiScale: 1.3 }],
    ["a uiScale given as text is the default", { uiScale: "1.2" }, { uiScale: 1 }],
    ["a radius of -5 is clamped", { radius: -5 }, { radius: 0 }],
    ["an infinite radius is the default", { radius: Infinity }, { radius: 9 }],
    ["an unknown theme is bistro", { theme: "neon" }, { theme: "bistro" }],
    ["a colour name is no accent", { accent: "red" }, { accent: null }],
    ["a short hex accent stays", { accent: "#AbC" }, { accent: "#AbC" }],
    ["a hex accent without # is refused", { accent: "abcdef" }, { accent: null }],
    ["an unknown mode is system", { mode: "dim" }, { mode: "system" }],
    ["the name is cut to 40", { name: "n".repeat(50) }, { name: "n".repeat(40) }],
    ["custom CSS is cut to 20,000", { customCss: "c".repeat(20_010) }, { customCss: "c".repeat(20_000) }],
    ["a version other than 1 is 1", { version: 7 }, { version: 1 }],
    ["ticket tilt must be a boolean", { ticketTilt: "no" }, { ticketTilt: true }],
  ])("%s", (_name, given, expected) => {
    expect(normalizeAppearance(given)).toMatchObject(expected);
  });

  it("gives each font role its default when the font lacks that role", () => {
    expect(normalizeAppearance({ fonts: { display: "jetbrains", ui: "young", mono: "inter" } }).fonts)
      .toEqual({ display: "young", ui: "hanken", mono: "jetbrains" });
    expect(normalizeAppearance({ fonts: { display: "inter", ui: "system", mono: "systemmono" } }).fonts)
      .toEqual({ display: "inter", ui: "system", mono: "systemmono" });
  });

  it("keeps only known navigation ids and exactly the nine widgets", () => {
    const a = normalizeAppearance({
      hiddenNav: ["bin", "zzz", "bin", 4],
      widgets: { clock: false, weather: true, due: "yes" },
    });
    expect(a.hiddenNav).toEqual(["bin"]);
    expect(Object.keys(a.widgets).sort()).toEqual(
      ["capture", "clock", "due", "lockbox", "notes", "pinned", "rail", "stations", "stats"],
    );
    expect(a.widgets.clock).toBe(false);
    expect(a.widgets.due).toBe(true);
    expect(normalizeAppearance({ hiddenNav: "bin" }).hiddenNav).toEqual([]);
  });

  it("clamps the glass and background sub-records field by field", () => {
    const a = normalizeAppearance({
      glass: { blur: 100, opacity: 0, saturation: "x" },
      background: { kind: "video", intensity: 2, image: "", pack: "daily", blur: 41 },
    });
    expect(a.glass).toMatchObject({ blur: 48, opacity: 0.15, saturation: 1.4, sheen: 0.35 });
    expect(a.background).toEqual({ kind: "plain", intensity: 1, speed: 0.35, image: null, veil: 0.35, blur: 40, pack: "daily" });
  });

  it("returns fresh records that don't share the defaults", () => {
    const a = normalizeAppearance(null);
    a.glass.blur = 1;
    a.hiddenNav.push("bin");
    expect(normalizeAppearance(null).glass.blur).toBe(18);
    expect(normalizeAppearance(null).hiddenNav).toEqual([]);
  });
});
