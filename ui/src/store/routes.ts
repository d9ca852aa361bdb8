import type { Item, ItemKind, Route, View } from "./types";

const VIEW_OF_KIND: Record<ItemKind, View> = {
  project: "project",
  note: "notes",
  secret: "vault",
  subscription: "subs",
  folder: "folders",
  sticky: "stickies",
};

export function routeForItem(item: Pick<Item, "id" | "kind">): Route {
  return { view: VIEW_OF_KIND[item.kind] ?? "notes", id: item.id };
}

export function sameRoute(a: Route, b: Route): boolean {
  return a.view === b.view && a.id === b.id && a.tab === b.tab;
}

export const HISTORY_KEEP = 40;
