// Tag input rules shared by every tag editor.
import type { Item } from "../store/types";

export function normalizeTag(raw: string): string {
  return raw.trim().replace(/^#/, "").toLowerCase();
}

/** The tags after adding what was typed; the same list when it adds nothing. */
export function addTag(tags: string[], raw: string): string[] {
  const tag = normalizeTag(raw);
  return tag === "" || tags.includes(tag) ? tags : [...tags, tag];
}

export function tagSuggestions(items: readonly Item[], tags: string[]): string[] {
  const have = new Set(tags);
  const all = new Set<string>();
  for (const it of items) for (const t of it.tags) if (!have.has(t)) all.add(t);
  return [...all].sort();
}

/** The suggestions holding what is typed, those starting with it first; all of them for nothing typed. */
export function matchingTags(suggestions: readonly string[], typed: string, max = 8): string[] {
  const q = normalizeTag(typed);
  if (q === "") return suggestions.slice(0, max);
  const starts = suggestions.filter((t) => t.startsWith(q));
  const inside = suggestions.filter((t) => !t.startsWith(q) && t.includes(q));
  return [...starts, ...inside].slice(0, max);
}
