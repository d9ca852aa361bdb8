import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetStore, useStore } from "../store/store";
import type { Item } from "../store/types";
import { installBridge, removeBridge } from "../test/fakeBridge";
import { makeItem } from "../test/makeItem";
import { backlinksOf } from "./itemLinks";
import { planRename, renameItem, renameLinksIn } from "./rename";

const beta = makeItem({ id: "beta", title: "Beta" });
const twin = makeItem({ id: "twin", title: "Beta" });
const bank = makeItem({ id: "bank", kind: "secret", title: "Bank" });

describe("links carried over to a new title", () => {
  const items = [beta, makeItem({ id: "alpha", title: "Alpha" }), bank];
  it.each<[string, string, string]>([
    ["a plain link", "See [[Beta]].", "See [[Beta renamed]]."],
    ["a link with a label keeps the label", "See [[Beta|the second]].", "See [[Beta renamed|the second]]."],
    ["a kind word is kept as written", "[[Note : Beta|b]] and [[note:beta]]", "[[Note : Beta renamed|b]] and [[note:Beta renamed]]"],
    ["a link found ignoring case", "[[BETA]]", "[[Beta renamed]]"],
    ["links in code stay", "`[[Beta]]` and\n```\n[[Beta]]\n```\n[[Beta]]", "`[[Beta]]` and\n```\n[[Beta]]\n```\n[[Beta renamed]]"],
    ["links to other items stay", "[[Alpha]] [[login:Beta]] [[Gamma]]", "[[Alpha]] [[login:Beta]] [[Gamma]]"],
  ])("rewrites %s", (_name, text, want) => {
    expect(renameLinksIn(text, items, beta.id, "Beta renamed", null)).toBe(want);
  });

  it("names the kind when another kind holds the new title, and leaves a link that would grow too long", () => {
    const plan = planRename([{ ...beta, title: "Bank" }, bank, makeItem({ id: "a", body: "[[Beta]]" })], beta.id, "Beta", "Bank");
    expect(plan).toEqual([{ id: "a", patch: { body: "[[note:Bank]]" } }]);
    expect(renameLinksIn(`[[Beta|${"x".repeat(150)}]]`, items, beta.id, "Beta renamed", null)).toBe(`[[Beta|${"x".repeat(150)}]]`);
  });

  it("rewrites canvas cards and leaves binned items and the renamed note itself", () => {
    const canvas = { nodes: [{ id: "c1", kind: "text", text: "card [[Beta]]" }, { id: "c2", kind: "text", text: "none" }], edges: [] };
    const list = [
      { ...beta, title: "B2", body: "I am [[Beta]]" },
      makeItem({ id: "board", body: "", data: { canvas } }),
      makeItem({ id: "binned", body: "[[Beta]]", deletedAt: 5 }),
    ];
    expect(planRename(list, beta.id, "Beta", "B2")).toEqual([
      { id: "board", patch: { data: { canvas: { ...canvas, nodes: [{ ...canvas.nodes[0], text: "card [[B2]]" }, canvas.nodes[1]] } } } },
    ]);
  });

  it("with two notes of the old title, rewrites only the links that found the renamed one", () => {
    // The first live item of a title wins: with the twin first, [[Beta]] found the twin and
    // stays; with the renamed note first, it found that one and moves.
    const list = [{ ...twin }, { ...beta, title: "Beta two" }, makeItem({ id: "a", body: "[[Beta]]" })];
    expect(planRename(list, beta.id, "Beta", "Beta two")).toEqual([]);
    const first = [{ ...beta, title: "Beta two" }, twin, makeItem({ id: "a", body: "[[Beta]]" })];
    expect(planRename(first, beta.id, "Beta", "Beta two")).toEqual([{ id: "a", patch: { body: "[[Beta two]]" } }]);
  });

  it("plans nothing for a title no link can carry", () => {
    const list = [{ ...beta, title: "" }, makeItem({ id: "a", body: "[[Beta]]" })];
    for (const title of ["", "  ", "a]b", "a|b"]) expect(planRename(list, beta.id, "Beta", title)).toEqual([]);
  });
});

describe("renameItem", () => {
  let items: Item[];
  beforeEach(() => {
    resetStore();
    items = [{ ...beta }, makeItem({ id: "alpha", title: "Alpha", body: "Next: [[Beta]] and [[Beta|this one]]." })];
    installBridge({
      item_update: ({ id, patch }) => {
        const i = items.findIndex((it) => it.id === id);
        items[i] = { ...items[i], ...(patch as object), updatedAt: items[i].updatedAt + 1 };
        return items[i];
      },
    });
    useStore.setState({ items: items.map((it) => ({ ...it })) });
  });
  afterEach(removeBridge);

  const alpha = () => useStore.getState().items.find((it) => it.id === "alpha")!;

  it("saves the title, rewrites the linking note and keeps its mention", async () => {
    expect(await renameItem(beta.id, "Beta renamed")).toBe(true);
    expect(alpha().body).toBe("Next: [[Beta renamed]] and [[Beta renamed|this one]].");
    expect(items[1].body).toBe(alpha().body);
    const renamed = useStore.getState().items.find((it) => it.id === beta.id)!;
    expect(backlinksOf(useStore.getState().items, renamed).map((b) => b.item.id)).toEqual(["alpha"]);
  });

  it("leaves the links while another note holds the title typed on the way, and carries them past it", async () => {
    // Typing "Gamma 2" passes "Gamma", another note's title: links written then would find
    // that note, and the next rename would take that note's own links along.
    items.push(makeItem({ id: "gamma", title: "Gamma" }), makeItem({ id: "g-link", title: "Uses", body: "[[Gamma]]" }));
    useStore.setState({ items: items.map((it) => ({ ...it })) });
    await renameItem(beta.id, "Gamma");
    expect(alpha().body).toContain("[[Beta]]");
    await renameItem(beta.id, "Gamma 2");
    expect(alpha().body).toBe("Next: [[Gamma 2]] and [[Gamma 2|this one]].");
    expect(useStore.getState().items.find((it) => it.id === "g-link")!.body).toBe("[[Gamma]]");
  });

  it("carries the links over a blank title on the way to the new one", async () => {
    await renameItem(beta.id, "");
    expect(alpha().body).toContain("[[Beta]]");
    await renameItem(beta.id, "Gamma");
    expect(alpha().body).toBe("Next: [[Gamma]] and [[Gamma|this one]].");
  });
});
