import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetStore, useStore } from "../store/store";
import type { Item, Link } from "../store/types";
import { type FakeBridge, installBridge, removeBridge } from "../test/fakeBridge";
import { makeItem } from "../test/makeItem";
import { syncWikiLinks } from "./sync";

// A small native side: links kept in a list, updates merged into the item.
function fakeNative(items: Item[], links: Link[]): FakeBridge {
  const pair = (a: string, b: string) => (a < b ? [a, b] : [b, a]);
  return installBridge({
    links_list: () => links.map((l) => ({ ...l })),
    // One save's changes: all of them or, on a missing item, none.
    link_add: ({ a, add, remove }) => {
      const id = a as string;
      const adds = add as string[];
      if (adds.some((b) => !items.some((it) => it.id === b))) throw new Error("Database error: FOREIGN KEY constraint failed");
      for (const b of adds) {
        const [x, y] = pair(id, b);
        if (!links.some((l) => l.a === x && l.b === y)) links.push({ a: x, b: y, createdAt: 1 });
      }
      for (const b of remove as string[]) {
        const [x, y] = pair(id, b);
        const at = links.findIndex((l) => l.a === x && l.b === y);
        if (at >= 0) links.splice(at, 1);
      }
      return links.filter((l) => l.a === id || l.b === id).map((l) => ({ ...l }));
    },
    link_remove: ({ a, b }) => {
      const [x, y] = pair(a as string, b as string);
      links.splice(links.findIndex((l) => l.a === x && l.b === y), 1);
      return null;
    },
    item_update: ({ id, patch }) => {
      const item = items.find((it) => it.id === id)!;
      return { ...item, data: { ...item.data, ...((patch as { data?: object }).data ?? {}) }, updatedAt: 77 };
    },
  });
}

const state = () => useStore.getState();
const marker = (id: string) => state().items.find((it) => it.id === id)!.data.wikiLinks;
const linkedTo = (id: string) => state().links.filter((l) => l.a === id || l.b === id).map((l) => (l.a === id ? l.b : l.a)).sort();

let bridge: FakeBridge;
const me = makeItem({ title: "Me" });
const plan = makeItem({ title: "Plan" });
const bank = makeItem({ kind: "secret", title: "Bank" });
const hand = makeItem({ title: "Hand" });

beforeEach(() => {
  resetStore();
  const items = [me, plan, bank, hand].map((it) => ({ ...it, data: {} }));
  const links: Link[] = [{ a: me.id < hand.id ? me.id : hand.id, b: me.id < hand.id ? hand.id : me.id, createdAt: 1 }];
  bridge = fakeNative(items, links);
  useStore.setState({ items, links: links.map((l) => ({ ...l })) });
});
afterEach(removeBridge);

describe("syncWikiLinks", () => {
  it("adds the links it finds and marks them, leaving a hand-made link unmarked", async () => {
    await syncWikiLinks(me.id, "[[Plan]] and [[login:Bank]] and [[Hand]] and [[Me]]");
    expect(linkedTo(me.id)).toEqual([bank.id, hand.id, plan.id].sort());
    expect(marker(me.id)).toEqual([plan.id, bank.id]);
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["link_add", "item_update"]);
    expect(bridge.calls[0].args).toEqual({ a: me.id, add: [plan.id, bank.id], remove: [] });
    const update = bridge.calls.find((c) => c.cmd === "item_update")!;
    expect(update.args.patch).toEqual({ data: { wikiLinks: [plan.id, bank.id] } });
  });

  it("removes only the links it made when they leave the body", async () => {
    await syncWikiLinks(me.id, "[[Plan]] [[Hand]]");
    bridge.calls.length = 0;
    await syncWikiLinks(me.id, "nothing now");
    expect(linkedTo(me.id)).toEqual([hand.id]);
    expect(marker(me.id)).toEqual([]);
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["link_add", "item_update"]);
    expect(bridge.calls[0].args).toEqual({ a: me.id, add: [], remove: [plan.id] });
  });

  it("gives a note naming its own title no link, and a run with nothing changed calls nothing", async () => {
    await syncWikiLinks(me.id, "I am [[Me]].");
    expect(bridge.calls).toEqual([]);
    await syncWikiLinks(me.id, "[[Plan]]");
    bridge.calls.length = 0;
    await syncWikiLinks(me.id, "still [[plan]]");
    expect(bridge.calls).toEqual([]);
  });

  it("keeps the links and the marker as they were when the change fails, showing its toast", async () => {
    bridge.fail("link_add", "The database is busy.");
    await syncWikiLinks(me.id, "[[Plan]] [[login:Bank]]");
    expect(bridge.count("link_add")).toBe(1);
    expect(bridge.count("item_update")).toBe(0);
    expect(linkedTo(me.id)).toEqual([hand.id]);
    expect(state().toasts.map((t) => [t.text, t.tone])).toEqual([["The database is busy.", "error"]]);
  });

  it("keeps the other items' links and takes the item's own from the answer", async () => {
    const other = { a: plan.id < bank.id ? plan.id : bank.id, b: plan.id < bank.id ? bank.id : plan.id, createdAt: 3 };
    useStore.setState({ links: [...state().links, other] });
    await syncWikiLinks(me.id, "[[Plan]]");
    expect(state().links).toContainEqual(other);
    expect(linkedTo(me.id)).toEqual([hand.id, plan.id].sort());
    expect(bridge.count("links_list")).toBe(0);
  });

  it("does nothing for an item the store no longer has", async () => {
    await syncWikiLinks("gone", "[[Plan]]");
    expect(bridge.calls).toEqual([]);
  });
});
