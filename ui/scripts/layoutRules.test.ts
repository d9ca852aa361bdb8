import { describe, expect, it } from "vitest";
// @ts-expect-error: a plain module the end-to-end run shares, without types.
import { layoutProblems } from "../../e2e/lib/layout-rules.mjs";

const box = (l: number, t: number, r: number, b: number, h?: number) => ({ l, t, r, b, h: h ?? b - t });
const text = (who: string, ...boxes: ReturnType<typeof box>[]) => ({ who, panned: false, boxes });
const clip = { l: 0, t: 0, r: 980, b: 620, sx: false, sy: true };
const control = (who: string, b: ReturnType<typeof box>, c = clip, squeezed = false) => ({ who, box: b, clip: c, squeezed });
const snap = (more: Record<string, unknown>) => ({ vw: 980, vh: 620, docWidth: 980, bodyWidth: 980, texts: [], controls: [], sidewaysScrolls: [], ...more });

describe("layout rules", () => {
  it.each([
    ["a layout that holds", snap({ texts: [text("a", box(0, 0, 100, 20)), text("b", box(0, 19, 100, 39))], controls: [control("ok", box(10, 700, 80, 730))] }), []],
    ["a document wider than the window", snap({ docWidth: 2002 }), ["the document is 2002 px wide in a 980 px window"]],
    ["a box that scrolls sideways", snap({ sidewaysScrolls: ["main (1588 px of content in 748 px)"] }), ["main (1588 px of content in 748 px) scrolls sideways"]],
    ["two texts on one line", snap({ texts: [text("crumb", box(0, 0, 60, 18)), text("title", box(40, 0, 400, 18))] }), ["crumb overlaps title"]],
    ["a sliver left at a scroll edge", snap({ texts: [text("value", box(0, 600, 60, 620, 26)), text("sub", box(0, 617, 300, 620, 16))] }), []],
    ["a short word broken across lines", snap({ texts: [{ ...text("td", box(0, 0, 30, 18), box(0, 18, 30, 36)), broken: "github.com" }] }), ['td breaks inside the word "github.com"']],
    ["a control past a clipping edge", snap({ controls: [control("Canvas", box(900, 10, 1000, 30))] }), ["Canvas is cut off (900-1000 × 10-30 shown in 0-980 × 0-620)"]],
    ["a control scrolled away along a scrolling axis", snap({ controls: [control("Row", box(1000, 10, 1100, 30), { ...clip, sx: true })] }), []],
    ["a label wider than its button", snap({ controls: [control("Write", box(0, 0, 30, 20), clip, true)] }), ["Write shows only part of its label"]],
  ])("%s", (_name, input, want) => {
    expect(layoutProblems(input)).toEqual(want);
  });
});
