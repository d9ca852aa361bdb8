import { describe, expect, it } from "vitest";
import { defaultAppearance } from "../../look/appearance";
import { withLook } from "../../look/looks";
import { CUSTOM_CSS_MAX } from "../../look/normalize";
import { differsFromShipped } from "./blocks";
import { cssCounts, greetingSample, insertVariable, lookPickToast, RESETS, shippedLook, widgetSplit } from "./lookLogic";

const at = (h: number, m = 0) => new Date(2026, 11, 15, h, m);

describe("greeting sample", () => {
  it.each([
    [at(4, 59), "", "Burning the midnight oil."],
    [at(5), "Ana", "Good morning, Ana."],
    [at(11, 59), "  Ana  ", "Good morning, Ana."],
    [at(12), "", "Good afternoon."],
    [at(16, 59), "Bo", "Good afternoon, Bo."],
    [at(17), "   ", "Good evening."],
    [at(23), "Chef", "Good evening, Chef."],
  ])("at %s with %j reads %j", (now, name, text) => expect(greetingSample(name, now)).toBe(text));
});

describe("look pick toast", () => {
  it("offers its Undo only when the look before was the user's own", () => {
    const own = { ...defaultAppearance(), accent: "#123456" };
    expect(lookPickToast(own, "frosted")).toBe("Frosted glass is on.");
    expect(lookPickToast(own, "nonesuch")).toBe("New look is on.");
    expect(lookPickToast(withLook(defaultAppearance(), "garden"), "frosted")).toBeNull();
    // The shipped look is the classic preset.
    expect(lookPickToast(defaultAppearance(), "terminal")).toBeNull();
  });
});

describe("resets", () => {
  it("each pane's link shows only for a change of its own keys", () => {
    const look = { ...defaultAppearance(), radius: 3 };
    expect(differsFromShipped(look, RESETS.layout.keys)).toBe(true);
    expect(differsFromShipped(look, RESETS.appearance.keys)).toBe(false);
    const glassy = { ...defaultAppearance(), glass: { ...defaultAppearance().glass, blur: 30 } };
    expect(differsFromShipped(glassy, RESETS.glass.keys)).toBe(true);
    expect(differsFromShipped(glassy, RESETS.home.keys)).toBe(false);
  });

  it("the shipped look keeps the name and drops the custom CSS", () => {
    const mine = { ...withLook(defaultAppearance(), "terminal"), name: "Ana", customCss: "a{}" };
    expect(shippedLook(mine)).toEqual({ ...defaultAppearance(), name: "Ana" });
  });
});

describe("widget split", () => {
  it.each([
    ["service", "Service", ["capture", "rail", "stations", "due", "notes"], ["clock", "pinned", "lockbox", "stats"]],
    ["bento", "Bento", ["clock", "capture", "rail", "stations", "pinned", "due", "notes", "lockbox", "stats"], []],
    ["launcher", "Launcher", ["rail"], ["clock", "capture", "stations", "pinned", "due", "notes", "lockbox", "stats"]],
  ] as const)("%s", (home, name, shown, others) => {
    expect(widgetSplit(home)).toEqual({ name, shown, others });
  });
});

describe("custom CSS counts", () => {
  it.each([
    ["", "0 lines · 0 / 20,000"],
    ["a{}", "1 line · 3 / 20,000"],
    ["a{}\nb{}\n", "3 lines · 8 / 20,000"],
    ["x".repeat(12345), "1 line · 12,345 / 20,000"],
  ])("%j counts as %j", (text, counts) => expect(cssCounts(text, "en-US")).toBe(counts));

  it("groups as the locale does", () => {
    expect(cssCounts("x".repeat(1500), "de-DE")).toBe("1 line · 1.500 / 20.000");
  });
});

describe("insert a variable", () => {
  it.each([
    ["at the caret", "a { color: ; }", 11, 11, { text: "a { color: var(--accent); }", caret: 24 }],
    ["over the selection", "a { color: red; }", 11, 14, { text: "a { color: var(--accent); }", caret: 24 }],
    ["a backwards selection", "a { color: red; }", 14, 11, { text: "a { color: var(--accent); }", caret: 24 }],
    ["into empty text", "", 0, 0, { text: "var(--accent)", caret: 13 }],
    ["past the end", "ab", 9, 9, { text: "abvar(--accent)", caret: 15 }],
  ])("%s", (_, text, start, end, out) => {
    expect(insertVariable(text as string, start as number, end as number, "--accent")).toEqual(out);
  });

  it("cuts the whole text to the cap and keeps the caret inside it", () => {
    const full = "x".repeat(CUSTOM_CSS_MAX - 5);
    const end = insertVariable(full, full.length, full.length, "--accent");
    expect(end.text).toHaveLength(CUSTOM_CSS_MAX);
    expect(end.text.endsWith("var(-")).toBe(true);
    expect(end.caret).toBe(CUSTOM_CSS_MAX);
    const middle = insertVariable(full, 10, 10, "--accent");
    expect(middle.text).toHaveLength(CUSTOM_CSS_MAX);
    expect(middle.text.slice(10, 23)).toBe("var(--accent)");
    expect(middle.caret).toBe(23);
  });
});
