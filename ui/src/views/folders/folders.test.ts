import { describe, expect, it } from "vitest";
import { makeItem } from "../../test/makeItem";
import { folderTitle, orderShortcuts, savedName, showsFilter } from "./folderModel";

const folder = (title: string, path: string, extra = {}) => makeItem({ kind: "folder", title, data: { path }, ...extra });

describe("folder shortcuts", () => {
  it("shows the filter from five shortcuts on, not at four", () => {
    expect(showsFilter(4)).toBe(false);
    expect(showsFilter(5)).toBe(true);
  });

  it("names a shortcut by title, then its folder, then Untitled", () => {
    expect(folderTitle(folder("Inbox", "/home/sam/in"))).toBe("Inbox");
    expect(folderTitle(folder("  ", "/home/sam/invoices/"))).toBe("invoices");
    expect(folderTitle(folder("", "C:\\Users\\sam\\Downloads"))).toBe("Downloads");
    expect(folderTitle(makeItem({ kind: "folder", title: "", data: {} }))).toBe("Untitled");
    expect(savedName("  ", "/home/sam/scratch")).toBe("scratch");
    expect(savedName(" Mine ", "/home/sam/scratch")).toBe("Mine");
  });

  it("orders pinned first then by name, and a query by score", () => {
    const list = [folder("zeta", "/z"), folder("alpha", "/a"), folder("mid", "/m", { pinned: true }), folder("", "/srv/beta", { tags: ["work"] })];
    expect(orderShortcuts(list, "").map(folderTitle)).toEqual(["mid", "alpha", "beta", "zeta"]);
    expect(orderShortcuts(list, "work").map(folderTitle)).toEqual(["beta"]);
    expect(orderShortcuts(list, "srv").map(folderTitle)).toEqual(["beta"]);
  });
});
