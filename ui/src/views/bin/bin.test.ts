import { describe, expect, it } from "vitest";
import { makeItem } from "../../test/makeItem";
import { binGroups, daysLeft, itemsCount, leftText } from "./binModel";

const HOUR = 3_600_000;
const DAY = 24 * HOUR;

describe("the bin", () => {
  it.each([
    [0, "30 days left"],
    [29 * DAY + 23 * HOUR, "1 day left"],
    [27 * DAY, "3 days left"],
    [30 * DAY, "goes today"],
    [45 * DAY, "goes today"],
  ])("after %d ms shows %s", (ago, text) => {
    const now = 1_800_000_000_000;
    expect(leftText(daysLeft(now - ago, now))).toBe(text);
  });

  it("groups entries by kind in a fixed order and skips empty groups", () => {
    const entries = [
      makeItem({ kind: "folder" }), makeItem({ kind: "note" }), makeItem({ kind: "project" }), makeItem({ kind: "note" }),
    ];
    expect(binGroups(entries).map((g) => [g.heading, g.items.length])).toEqual([
      ["Projects", 1], ["Notes", 2], ["Folders", 1],
    ]);
    expect(itemsCount(1)).toBe("1 item");
    expect(itemsCount(3)).toBe("3 items");
  });
});
