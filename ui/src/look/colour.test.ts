// The colour maths against values from the second OKLab implementation in
// reference/ (it goes through XYZ and shares no code with the page).
import { describe, expect, it } from "vitest";
import ref from "./reference/colour-reference.json";
import {
  contrast, ensureContrast, gamutMap, mix, parseHex, rgba, shiftLightness, textOn, toHex,
} from "./colour";

type Row = (string | number)[];
const rows = (key: keyof typeof ref) => ref[key] as unknown as Row[];

// The two implementations reach LMS by different matrices and agree to about
// 1e-5, so a channel may round one unit apart.
function expectHex(got: string, want: unknown): void {
  const a = parseHex(got);
  const b = parseHex(want as string);
  expect(/^#[0-9a-f]{6}$/.test(got), got).toBe(true);
  expect(a.every((v, i) => Math.abs(v - b[i]) <= 1), `${got} vs ${String(want)}`).toBe(true);
}

describe("hex texts", () => {
  it.each([
    ["#ABC", [170, 187, 204]],
    ["a24f1d", [162, 79, 29]],
    [" #a24f1d ", [162, 79, 29]],
    ["#12", [0, 0, 0]],
    ["#ggg", [0, 0, 0]],
    ["red", [0, 0, 0]],
  ])("parses %j", (text, rgb) => expect(parseHex(text)).toEqual(rgb));

  it("rounds and clamps each channel to two lower-case digits", () => {
    expect(toHex([-4, 255.6, 10.5])).toBe("#00ff0b");
    expect(toHex([171.49, 0.5, NaN])).toBe("#ab0100");
  });

  it("writes rgba with the alpha at three decimals", () => {
    expect(rgba("#a24f1d", 0.12345)).toBe("rgba(162, 79, 29, 0.123)");
    expect(rgba("nonsense", 1)).toBe("rgba(0, 0, 0, 1)");
  });

  it.each(rows("roundTrip"))("%s through OKLab and back is %s", (hex, back) => {
    expect(mix(hex as string, hex as string, 0.5)).toBe(back);
    expect(mix("#000000", hex as string, 1)).toBe(back);
  });
});

describe("OKLab operations", () => {
  it.each(rows("mix"))("mix(%s, %s, %s) = %s", (a, b, t, want) => {
    expectHex(mix(a as string, b as string, t as number), want);
  });

  it.each(rows("shiftLightness"))("shiftLightness(%s, %s) = %s", (hex, d, want) => {
    expectHex(shiftLightness(hex as string, d as number), want);
  });

  it.each(rows("gamut"))("maps L %s C %s h %s into sRGB as %s", (l, c, h, want) => {
    expectHex(gamutMap({ l: l as number, c: c as number, h: h as number }), want);
  });
});

describe("contrast", () => {
  it.each(rows("contrast"))("ratio of %s and %s is %s", (a, b, want) => {
    expect(contrast(a as string, b as string)).toBeCloseTo(want as number, 6);
  });

  it.each(rows("ensureContrast"))("ensureContrast(%s on %s, %s) = %s", (fg, bg, min, want) => {
    const got = ensureContrast(fg as string, bg as string, min as number);
    expectHex(got, want);
    if (got !== "#000000" && got !== "#ffffff") expect(contrast(got, bg as string)).toBeGreaterThanOrEqual(min as number);
  });

  it("returns the colour itself when it already reads", () => {
    expect(ensureContrast("#A24F1D", "#fbf8f2")).toBe("#A24F1D");
  });

  it("darkens a too-light accent by the smallest step that reads", () => {
    const got = ensureContrast("#f0c9a2", "#fbf8f2");
    const lighter = shiftLightness(got, 0.01);
    expect(contrast(got, "#fbf8f2")).toBeGreaterThanOrEqual(4.5);
    expect(contrast(lighter, "#fbf8f2")).toBeLessThan(4.5);
  });

  it.each(rows("textOn"))("text on %s is %s", (bg, want) => expect(textOn(bg as string)).toBe(want));

  it("textOn takes the given candidates", () => {
    expect(textOn("#000000", "#eeeeee", "#111111")).toBe("#eeeeee");
    expect(textOn("#ffffff", "#eeeeee", "#111111")).toBe("#111111");
  });
});
