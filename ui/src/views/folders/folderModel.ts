// Folder shortcuts: their shown names, order and filter.
import { baseName } from "../../format/paths";
import { ellipsis } from "../../format/text";
import { matchScore } from "../../markdown/matchScore";
import { itemPath } from "../../store/itemEdits";
import type { Item } from "../../store/types";

export const FILTER_FROM = 5;

export function shortcutsOf(items: Item[]): Item[] {
  return items.filter((it) => it.kind === "folder" && !it.archived);
}

export function folderTitle(item: Item): string {
  const path = itemPath(item);
  return item.title.trim() || (path ? baseName(path) : "") || "Untitled";
}

export function showsFilter(count: number): boolean {
  return count >= FILTER_FROM;
}

export function orderShortcuts(list: Item[], query: string): Item[] {
  const q = query.trim();
  if (!q) {
    return [...list].sort((a, b) => Number(b.pinned) - Number(a.pinned)
      || folderTitle(a).localeCompare(folderTitle(b)));
  }
  return list
    .map((it) => ({ it, score: matchScore(q, [folderTitle(it), itemPath(it) ?? "", ...it.tags].join(" ")) }))
    .filter((s) => s.score >= 0)
    .sort((a, b) => b.score - a.score)
    .map((s) => s.it);
}

/** The name a blanked title falls back to: the folder's own. */
export function savedName(typed: string, path: string | null): string {
  return typed.trim() || (path ? baseName(path) : "");
}

export function shorten(text: string, max: number): string {
  return ellipsis(text, max);
}
