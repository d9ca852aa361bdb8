// Keeps the stored links of an item in step with the wiki links in its texts.
// The item's data.wikiLinks marks the links this made, so it never removes
// one the user made by hand.
import { api } from "../bridge/api";
import { errorText } from "../bridge/errorText";
import { linkedIds, useStore } from "../store/store";
import type { Item, Link } from "../store/types";
import { outgoingLinkIds } from "./itemLinks";

export function linkMarker(item: Item): string[] {
  const marker = item.data?.wikiLinks;
  return Array.isArray(marker) ? marker.filter((id): id is string => typeof id === "string") : [];
}

export interface LinkPlan {
  add: string[];
  remove: string[];
  marker: string[];
}

/** The link changes that bring the stored links in step; null when none are needed. */
export function planWikiLinks(item: Item, items: readonly Item[], linked: string[], body: string): LinkPlan | null {
  const targets = outgoingLinkIds(item, items, body);
  const old = linkMarker(item);
  const linkedSet = new Set(linked);
  const oldSet = new Set(old);
  const targetSet = new Set(targets);
  const add = targets.filter((id) => !linkedSet.has(id));
  const remove = old.filter((id) => !targetSet.has(id) && linkedSet.has(id));
  const marker = targets.filter((id) => oldSet.has(id) || !linkedSet.has(id));
  const sameMarker = marker.length === old.length && marker.every((id) => oldSet.has(id));
  if (add.length === 0 && remove.length === 0 && sameMarker) return null;
  return { add, remove, marker };
}

export async function syncWikiLinks(itemId: string, body: string): Promise<void> {
  const store = useStore.getState();
  const item = store.items.find((it) => it.id === itemId);
  if (!item) return;
  const plan = planWikiLinks(item, store.items, linkedIds(store.links, itemId), body);
  if (!plan) return;
  if (plan.add.length > 0 || plan.remove.length > 0) {
    // One request for every change, stored in one transaction; its answer is the item's links.
    let mine: Link[];
    try {
      mine = await api.linkAdd(itemId, { add: plan.add, remove: plan.remove });
    } catch (error) {
      // Nothing changed, so the marker stays as it was too.
      useStore.getState().toast(errorText(error), "error");
      return;
    }
    const others = useStore.getState().links.filter((l) => l.a !== itemId && l.b !== itemId);
    useStore.setState({ links: [...others, ...mine] });
  }
  await useStore.getState().update(itemId, { data: { wikiLinks: plan.marker } }, { quiet: true });
}
