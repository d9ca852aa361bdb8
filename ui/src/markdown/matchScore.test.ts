import { describe, expect, it } from "vitest";
import { matchScore } from "./matchScore";

describe("matchScore", () => {
  it.each([
    ["", "Anything", 0],
    ["no", "Notes", 1000 + 250 + 100 - 0.25],
    ["tes", "Notes", 1000 - 4 - 0.25],
    ["list", "Packing list", 1000 - 16 + 250 - 0.6],
    ["nts", "Notes", 400 - 8 * 2 - 0.25],
    ["pl tr", "Trip plan", 1000 - 10 + 250 + 1000 + 250 + 100 - 0.45],
    ["zz", "Notes", -1],
    ["no zz", "Notes", -1],
    ["milk", "x".repeat(300) + " milk", 500 + 250 - 0.05 * 305],
  ])("%j in %j", (query, text, want) => {
    expect(matchScore(query, text)).toBeCloseTo(want, 6);
  });
});
