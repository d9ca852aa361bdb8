import type { Item } from "../store/types";

let n = 0;

export function makeItem(over: Partial<Item> = {}): Item {
  n += 1;
  return {
    id: `item${n}`,
    kind: "note",
    title: `Note ${n}`,
    body: "",
    data: {},
    tags: [],
    pinned: false,
    archived: false,
    createdAt: 1000 + n,
    updatedAt: 1000 + n,
    deletedAt: 0,
    locked: false,
    ...over,
  };
}
