import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { nextStickyColor } from "../../store/actions";
import { makeItem } from "../../test/makeItem";
import { PatchBuffer } from "./patchBuffer";
import { hashText as fnv1a } from "../../format/numbers";
import { boardNotes, colorsInUse, readSticky, stickyLean, stickyName } from "./stickyData";

describe("the card's patch timing", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("sends one merged patch 400 ms after the last key", () => {
    const sent: unknown[] = [];
    const buffer = new PatchBuffer((p) => sent.push(p));
    for (const text of ["C", "Ca", "Cal", "Call"]) {
      buffer.add({ body: text });
      vi.advanceTimersByTime(300);
    }
    buffer.add({ title: "Bank" });
    vi.advanceTimersByTime(399);
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent).toEqual([{ body: "Call", title: "Bank" }]);
    vi.advanceTimersByTime(2000);
    expect(sent).toHaveLength(1);
  });

  it("sends the rest at once on blur, and nothing when nothing is pending", () => {
    const sent: unknown[] = [];
    const buffer = new PatchBuffer((p) => sent.push(p));
    buffer.add({ title: "Half" });
    buffer.flush();
    expect(sent).toEqual([{ title: "Half" }]);
    vi.advanceTimersByTime(1000);
    buffer.flush();
    expect(sent).toHaveLength(1);
  });
});

describe("sticky data", () => {
  it("leans each id by the FNV-1a rule", () => {
    expect(fnv1a("")).toBe(2166136261);
    expect(fnv1a("a")).toBe(0xe40c292c);
    expect(fnv1a("foobar")).toBe(0xbf9cf968);
    for (const id of ["", "a", "foobar"]) {
      expect(stickyLean(id)).toBeCloseTo(((fnv1a(id) % 7) - 3) * 0.45, 10);
    }
    // 2166136261 mod 7 = 2, 0xe40c292c mod 7 = 5, 0xbf9cf968 mod 7 = 0
    expect(stickyLean("")).toBeCloseTo(-0.45, 10);
    expect(stickyLean("a")).toBeCloseTo(0.9, 10);
    expect(stickyLean("foobar")).toBeCloseTo(-1.35, 10);
  });

  it.each([
    [{}, { color: "butter", collapsed: false, onTop: true }],
    [{ color: "teal", collapsed: "yes", onTop: 0 }, { color: "butter", collapsed: false, onTop: true }],
    [{ color: "mint", collapsed: true, onTop: false, x: 10, y: Number.NaN, w: 300, h: "2" },
      { color: "mint", collapsed: true, onTop: false, x: 10, w: 300 }],
  ])("reads %j defensively", (data, read) => {
    expect(readSticky(data as Record<string, unknown>)).toEqual(read);
  });

  it("cycles colours from the newest note by createdAt, not by updatedAt", () => {
    expect(nextStickyColor([])).toBe("butter");
    const older = makeItem({ kind: "sticky", createdAt: 1, updatedAt: 99, data: { color: "rose" } });
    const newer = makeItem({ kind: "sticky", createdAt: 2, updatedAt: 3, data: { color: "mint" } });
    expect(nextStickyColor([older, newer])).toBe("sky");
    const last = makeItem({ kind: "sticky", createdAt: 5, data: { color: "graphite" } });
    expect(nextStickyColor([older, newer, last])).toBe("butter");
    const note = makeItem({ kind: "note", createdAt: 9, data: { color: "peach" } });
    expect(nextStickyColor([newer, note])).toBe("sky");
  });

  it("orders the board pinned first, then newest change, and names cards", () => {
    const a = makeItem({ kind: "sticky", updatedAt: 1, pinned: true, title: "", body: "\n  \nfirst line\nsecond" });
    const b = makeItem({ kind: "sticky", updatedAt: 3, data: { color: "sky" } });
    const c = makeItem({ kind: "sticky", updatedAt: 2, archived: true });
    expect(boardNotes([b, c, a]).map((n) => n.id)).toEqual([a.id, b.id]);
    expect(stickyName(a)).toBe("first line");
    expect(stickyName({ title: " ", body: "" })).toBe("Sticky note");
    expect(colorsInUse([a, b])).toEqual(["butter", "sky"]);
    expect(colorsInUse([a])).toEqual(["butter"]);
  });
});
