// Which entries a query shows, and in what order.
import { matchTermsScore, queryTerms } from "./matchScore";
import { type Hay, hayOf, itemHayText, type PaletteEntry } from "./entries";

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

/** The lower-cased texts of the item entries, each made once on first use; one set per opening. */
export interface Hays {
  of(entry: PaletteEntry): Hay;
}

export function createHays(): Hays {
  const made = new WeakMap<PaletteEntry, Hay>();
  return {
    of(entry) {
      if (entry.hay) return entry.hay;
      let hay = made.get(entry);
      if (!hay) {
        hay = hayOf(entry.item ? itemHayText(entry, entry.item) : `${entry.label} `);
        made.set(entry, hay);
      }
      return hay;
    },
  };
}

/** matchScore over the entry's prepared text, without lower-casing it again per keystroke. */
function scoreEntry(terms: string[], hay: Hay): number {
  return matchTermsScore(terms, hay.lower, hay.length);
}

// What an empty query shows, per entry list: each opening shows it first, and the list outlives openings.
const unqueried = new WeakMap<PaletteEntry[], Shown[]>();

export function chooseEntries(entries: PaletteEntry[], query: string, hays: Hays = createHays()): Shown[] {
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
    let score = terms.length === 0 ? (actionsOnly ? 1 : 0) : scoreEntry(terms, hays.of(entry));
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
