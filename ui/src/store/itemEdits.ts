// Pure item edits the store applies: the optimistic patch and list helpers.
import type { Item, ItemInput, Link } from "./types";

function isPlainObject(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

export function patched(item: Item, patch: ItemInput): Item {
  const next: Item = { ...item };
  if (patch.title !== undefined) next.title = patch.title;
  if (patch.body !== undefined) next.body = patch.body;
  if (patch.tags !== undefined) next.tags = patch.tags;
  if (patch.pinned !== undefined) next.pinned = patch.pinned;
  if (patch.archived !== undefined) next.archived = patch.archived;
  // A secret's local data is only its summary, so a patch can't be shown on it.
  if (patch.data !== undefined && item.kind !== "secret") {
    next.data = isPlainObject(patch.data) ? { ...item.data, ...patch.data } : (patch.data as Item["data"]);
  }
  return next;
}

export function replaceItem(items: Item[], id: string, make: (current: Item) => Item): Item[] {
  return items.map((it) => (it.id === id ? make(it) : it));
}

export function itemPath(item: Item): string | null {
  const path = item.data?.path;
  return typeof path === "string" && path.trim() !== "" ? path : null;
}

export function linkedIds(links: Link[], id: string): string[] {
  const out: string[] = [];
  for (const l of links) {
    if (l.a === id) out.push(l.b);
    else if (l.b === id) out.push(l.a);
  }
  return out;
}
