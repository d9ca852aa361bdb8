import { describe, expect, it } from "vitest";
import { hasLook, readLook, tintOf, titleStyle, textOn } from "./readLook";
import { ICON_SET, iconMatches } from "./iconSet";
import { EMOJI } from "./vocabulary";

const item = (look: unknown) => ({ data: { look } });

describe("readLook", () => {
  it.each<[string, unknown, unknown]>([
    ["no look", undefined, {}],
    ["a look that is a string", "fancy", {}],
    ["an icon with an unknown kind", { icon: { kind: "svg", value: "x" } }, {}],
    ["an icon with an empty value", { icon: { kind: "icon", value: "" } }, {}],
    ["an icon with an unknown effect and no bg", { icon: { kind: "icon", value: "Code", effect: "blur" } },
      { icon: { kind: "icon", value: "Code", effect: "none", bg: "none" } }],
    ["an emoji kept with its effect", { icon: { kind: "emoji", value: "🍳", effect: "dither", bg: "herb" } },
      { icon: { kind: "emoji", value: "🍳", effect: "dither", bg: "herb" } }],
    ["a title part read field by field",
      { title: { color: 5, font: "fraunces", weight: "heavy", italic: "yes", animation: "spin", gradient: ["#111111"] } },
      { title: { font: "fraunces", animation: "none" } }],
    ["a full title part", { title: { color: "#A24F1D", weight: "bold", italic: true, animation: "wave", gradient: [1, "#c48c14"] } },
      { title: { color: "#A24F1D", weight: "bold", italic: true, animation: "wave", gradient: ["1", "#c48c14"] } }],
    ["a title that is a list", { title: ["bold"] }, {}],
  ])("%s", (_name, look, expected) => {
    expect(readLook(item(look))).toEqual(expected);
  });

  it("has a look only with an icon or a title part", () => {
    expect(hasLook(item({}))).toBe(false);
    expect(hasLook(item({ title: {} }))).toBe(true);
    expect(hasLook({ data: {} })).toBe(false);
    expect(hasLook(null)).toBe(false);
  });
});

describe("tintOf and titleStyle", () => {
  it.each<[string | undefined, string, boolean]>([
    ["herb", "herb", true],
    ["#C0A070", "custom", true],
    ["#c0a07", "none", false],
    ["red", "none", false],
    [undefined, "none", false],
  ])("tintOf(%s) is %s", (bg, id, hasFg) => {
    const tint = tintOf(bg);
    expect(tint.id).toBe(id);
    expect(tint.fg !== null).toBe(hasFg);
  });

  it("puts the higher-contrast text on a custom colour", () => {
    expect(tintOf("#FFFFFF").fg).toBe("#16110c");
    expect(tintOf("#101010").fg).toBe("#fffaf3");
    expect(textOn("#808080")).toBe("#16110c");
  });

  it.each<[string, Record<string, unknown>, Record<string, string>, string]>([
    ["a still title without settings", { animation: "none" },
      { "--t-g1": "var(--accent, #c0652f)", "--t-g2": "var(--saffron, #c98a12)" }, "t-styled"],
    ["a bold italic accent title", { color: "accent", weight: "bold", italic: true, animation: "glow" },
      { "--t-color": "var(--accent, #c0652f)", "--t-weight": "700", "--t-style": "italic", "--t-g1": "var(--accent, #c0652f)", "--t-g2": "var(--saffron, #c98a12)" },
      "t-styled t-anim-glow"],
    ["a hex colour, medium, with a gradient", { color: "#123456", weight: "medium", animation: "gradient", gradient: ["#a24f1d", "blue"] },
      { "--t-color": "#123456", "--t-weight": "600", "--t-g1": "#a24f1d", "--t-g2": "var(--saffron, #c98a12)" }, "t-styled t-anim-gradient"],
    ["a colour name is the default colour", { color: "red", animation: "none", gradient: ["x", "#000000"] },
      { "--t-g1": "var(--accent, #c0652f)", "--t-g2": "#000000" }, "t-styled"],
    ["a face id", { font: "mono", animation: "none" },
      { "--t-font": expect.stringContaining("--font-mono") as unknown as string, "--t-g1": "var(--accent, #c0652f)", "--t-g2": "var(--saffron, #c98a12)" }, "t-styled"],
  ])("titleStyle: %s", (_name, title, vars, className) => {
    const style = titleStyle(title as never);
    expect(style.vars).toEqual(vars);
    expect(style.className).toBe(className);
  });
});

describe("the icon set", () => {
  it("holds 247 icons and 160 emoji", () => {
    expect(ICON_SET).toHaveLength(247);
    expect(new Set(ICON_SET.map((e) => e.id)).size).toBe(247);
    expect(EMOJI).toHaveLength(160);
  });

  it.each<[string, string, boolean]>([
    ["GitBranch", "git", true],
    ["GitBranch", "branch git", true],
    ["GitBranch", "REPO", true],
    ["ShareNetwork", "share net", true],
    ["ShareNetwork", "sharenetwork", false],
    ["Asterisk", "claude", true],
    ["Code", "dev cli", false],
    ["Code", "  ", true],
  ])("iconMatches(%s, %j) is %s", (id, query, yes) => {
    const entry = ICON_SET.find((e) => e.id === id)!;
    expect(iconMatches(entry, query)).toBe(yes);
  });
});
