// Which items the link picker offers for a search and a kind.
import { matchScore } from "../markdown/matchScore";
import type { Item, ItemKind } from "../store/types";
import { displayTitle, itemSubLine } from "./items";

export const PICK_MAX = 40;
export type PickKind = "all" | Extract<ItemKind, "note" | "project" | "secret" | "subscription" | "folder">;

export function linkCandidates(items: Item[], exclude: Set<string>, kind: PickKind, search: string): Item[] {
  const pool = items.filter((it) => !exclude.has(it.id) && !it.locked && (kind === "all" || it.kind === kind));
  const text = search.trim();
  if (text === "") return pool.slice(0, PICK_MAX);
  return pool
    .map((it, at) => ({ it, at, score: matchScore(text, `${displayTitle(it)} ${it.tags.join(" ")} ${itemSubLine(it)}`) }))
    .filter((c) => c.score >= 0)
    .sort((a, b) => b.score - a.score || a.at - b.at)
    .slice(0, PICK_MAX)
    .map((c) => c.it);
}
