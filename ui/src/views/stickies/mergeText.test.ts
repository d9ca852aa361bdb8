import { describe, expect, it } from "vitest";
import { caretAfter, mergeEdits } from "./mergeText";

describe("one note typed into in two windows", () => {
  it.each<[string, string, string, string, string]>([
    ["an untouched field takes the other window's text", "Plan", "Plan", "Plan W4", "Plan W4"],
    ["a field typed into keeps its text when the other side did nothing", "Plan", "Plan M4", "Plan", "Plan M4"],
    ["both typed at the same place: both words, the other window's first", "Plan", "Plan M4", "Plan W4", "Plan W4 M4"],
    ["typed at the start here, at the end there", "middle", "A middle", "middle Z", "A middle Z"],
    ["typed at the end here, at the start there", "middle", "middle Z", "A middle", "A middle Z"],
    ["the same words on both sides", "x", "x y", "x y", "x y"],
    ["a deletion there and typing here", "one two three", "one two three four", "one three", "one three four"],
    ["overlapping changes keep both new pieces", "abcdef", "aXef", "abYf", "aYXf"],
  ])("%s", (_name, base, local, remote, merged) => {
    expect(mergeEdits(base, local, remote)).toBe(merged);
  });

  it.each<[string, string, string, number, number]>([
    ["text added before the caret moves it on", "ab|", "Xab", 2, 3],
    ["text added after the caret leaves it", "a|b", "abX", 1, 1],
    ["text removed before the caret moves it back", "abc", "c", 3, 1],
    ["a caret inside replaced text goes to the end of the new", "abcd", "aXd", 2, 2],
  ])("%s", (_name, before, after, caret, moved) => {
    expect(caretAfter(before.replace("|", ""), after, caret)).toBe(moved);
  });
});
