import { cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetStore } from "../../store/store";
import { makeItem } from "../../test/makeItem";
import { ItemLine } from "./pieces";

beforeEach(resetStore);
afterEach(cleanup);

describe("ItemLine", () => {
  it.each([
    ["a note", makeItem({ title: "Plan", updatedAt: Date.now() - 120_000 }), /^Edited /],
    ["a subscription", makeItem({ kind: "subscription", title: "Radio", data: { amount: 9.5, currency: "EUR", cycle: "yearly" } }), /9[.,]50.*yearly/],
    ["a folder", makeItem({ kind: "folder", title: "Src", data: { path: "/home/me/src" } }), /^\/home\/me\/src$/],
    ["a project without a folder", makeItem({ kind: "project", title: "Loose" }), /^No folder linked$/],
  ])("shows the subtitle of %s", (_name, item, sub) => {
    const view = render(<ul><ItemLine item={item} /></ul>);
    expect(view.container.querySelector(".today-item-sub")?.textContent).toMatch(sub);
  });
});
