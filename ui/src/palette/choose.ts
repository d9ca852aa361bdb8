// Which entries a query shows, and in what order.
import { matchTermsScore, queryTerms } from "./matchScore";
import type { PaletteEntry } from "./entries";

export const SHOWN_MAX = 50;
export const RECENT_COUNT = 6;
const ITEM_BONUS = 40;
const LAUNCH_PENALTY = 60;

export interface Shown {
  entry: PaletteEntry;
  /** The group shown over it: "Recent" for the recent items of an empty query. */
  group: string;
}

function kindOf(id: string): string {
  return id.slice(0, id.indexOf(":"));
}

/** matchScore over the entry's prepared text, without lower-casing it again per keystroke. */
function scoreEntry(terms: string[], entry: PaletteEntry): number {
  return matchTermsScore(terms, entry.hayLower, entry.hayLength);
}

// What an empty query shows, per entry list: each opening shows it first, and the list outlives openings.
const unqueried = new WeakMap<PaletteEntry[], Shown[]>();

export function chooseEntries(entries: PaletteEntry[], query: string): Shown[] {
  const q = query.trim();
  if (q === "") {
    const known = unqueried.get(entries);
    if (known) return known;
    const recent = entries
      .filter((e) => kindOf(e.id) === "i")
      .sort((a, b) => (b.updatedAt ?? 0) - (a.updatedAt ?? 0))
      .slice(0, RECENT_COUNT)
      .map((entry) => ({ entry, group: "Recent" }));
    const rest = entries
      .filter((e) => kindOf(e.id) === "a" || kindOf(e.id) === "v")
      .map((entry) => ({ entry, group: entry.group }));
    const shown = [...recent, ...rest];
    unqueried.set(entries, shown);
    return shown;
  }
  const actionsOnly = q.startsWith(">");
  const text = actionsOnly ? q.slice(1).trim() : q;
  const terms = queryTerms(text);
  const scored: { entry: PaletteEntry; score: number; at: number }[] = [];
  for (let at = 0; at < entries.length; at++) {
    const entry = entries[at];
    if (actionsOnly && !entry.action) continue;
    let score = terms.length === 0 ? (actionsOnly ? 1 : 0) : scoreEntry(terms, entry);
    if (score < 0) continue;
    score += entry.boost ?? 0;
    const kind = kindOf(entry.id);
    if (kind === "i") score += ITEM_BONUS;
    else if (kind === "f") score -= LAUNCH_PENALTY;
    scored.push({ entry, score, at });
  }
  scored.sort((a, b) => b.score - a.score || a.at - b.at);
  return scored.slice(0, SHOWN_MAX).map(({ entry }) => ({ entry, group: entry.group }));
}
