import { describe, expect, it } from "vitest";
import { ditherPixels, invertPixels, monoPixels, sepiaPixels } from "./pixels";

const px = (...rgba: number[]) => new Uint8ClampedArray(rgba);
const clamped = (...v: number[]) => Array.from(new Uint8ClampedArray(v));

describe("picture effects on raw pixels", () => {
  it("mono, sepia and invert follow their formulas and keep opacity", () => {
    const a = px(200, 100, 50, 128, 10, 20, 30, 255);
    monoPixels(a);
    const y1 = 0.299 * 200 + 0.587 * 100 + 0.114 * 50;
    const y2 = 0.299 * 10 + 0.587 * 20 + 0.114 * 30;
    expect(Array.from(a)).toEqual(clamped(y1, y1, y1, 128, y2, y2, y2, 255));

    const b = px(200, 100, 50, 77);
    sepiaPixels(b);
    expect(Array.from(b)).toEqual(clamped(
      Math.min(255, 0.393 * 200 + 0.769 * 100 + 0.189 * 50),
      Math.min(255, 0.349 * 200 + 0.686 * 100 + 0.168 * 50),
      Math.min(255, 0.272 * 200 + 0.534 * 100 + 0.131 * 50), 77));

    const c = px(0, 128, 255, 9);
    invertPixels(c);
    expect(Array.from(c)).toEqual([255, 127, 0, 9]);
  });

  it("dithers a flat mid grey into the Floyd-Steinberg pattern", () => {
    // 2 by 2, all 127.5 grey after weighting: worked through by hand.
    const d = px(...[0, 1, 2, 3].flatMap(() => [128, 127, 128, 255]));
    ditherPixels(d, 2, 2);
    const g = 0.299 * 128 + 0.587 * 127 + 0.114 * 128; // 127.587
    // (0,0): 127.587 -> 0, err 127.587 spreads; (1,0) gets 7/16 -> 183.4 -> 255;
    // (0,1) gets 5/16 from (0,0) and 3/16 from (1,0)'s error -71.6*3/16 -> 153.0 -> 255; (1,1) -> 0.
    const e00 = g;
    const v10 = g + (e00 * 7) / 16;
    const e10 = v10 - 255;
    const v01 = g + (e00 * 5) / 16 + (e10 * 3) / 16;
    const e01 = v01 - (v01 < 128 ? 0 : 255);
    const v11 = g + e00 / 16 + (e10 * 5) / 16 + (e01 * 7) / 16;
    const bw = (v: number) => (v < 128 ? 0 : 255);
    const expected = [0, bw(v10), bw(v01), bw(v11)];
    expect([d[0], d[4], d[8], d[12]]).toEqual(expected);
    expect(expected).toEqual([0, 255, 255, 0]);
    expect([d[3], d[7], d[11], d[15]]).toEqual([255, 255, 255, 255]);
  });

  it("weights by opacity over white and clears nearly clear white pixels", () => {
    // Black at alpha 30 reads as 255*(1-30/255) = 225 -> white, and is cleared; black at 200 stays black.
    const d = px(0, 0, 0, 30, 0, 0, 0, 200, 255, 255, 255, 10);
    ditherPixels(d, 3, 1);
    expect(Array.from(d)).toEqual([255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 0]);
  });
});
