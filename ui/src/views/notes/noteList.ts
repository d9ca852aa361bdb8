// The notes list: which notes show, in what order, and what each row says.
import { firstLine } from "../../format/text";
import { countTasks } from "../../markdown/tasks";
import { matchTermsScore, queryTerms } from "../../markdown/matchScore";
import type { Item } from "../../store/types";

export function notesOf(items: readonly Item[]): Item[] {
  return items.filter((it) => it.kind === "note" && !it.archived);
}

export interface TagChip {
  tag: string;
  count: number;
}

export const TAG_CHIPS_MAX = 14;

export function tagChips(notes: readonly Item[]): TagChip[] {
  const counts = new Map<string, number>();
  for (const note of notes) for (const tag of note.tags) counts.set(tag, (counts.get(tag) ?? 0) + 1);
  return [...counts]
    .map(([tag, count]) => ({ tag, count }))
    .sort((a, b) => b.count - a.count || a.tag.localeCompare(b.tag))
    .slice(0, TAG_CHIPS_MAX);
}

// Items are replaced, never changed in place, so lower-cased texts kept per
// item object stay true and the search lower-cases each note once.
interface Lowered {
  title: string;
  body: string;
}
const lowered = new WeakMap<Item, Lowered>();
function lower(note: Item): Lowered {
  let l = lowered.get(note);
  if (l === undefined) {
    l = { title: note.title.toLowerCase(), body: note.body.toLowerCase() };
    lowered.set(note, l);
  }
  return l;
}

/** Fills the lower-cased texts ahead of the first search, e.g. when the list loads. */
export function warmSearch(notes: readonly Item[]): void {
  for (const note of notes) lower(note);
}

// Typing on narrows the last result: a note that missed a query misses every
// longer one (each term only grows, and the body must hold the longer text).
let last: { notes: readonly Item[]; tag: string | null; query: string; pool: Item[] } | null = null;

export function rankNotes(notes: readonly Item[], search: string, tag: string | null): Item[] {
  const pool = tag === null ? notes : notes.filter((n) => n.tags.includes(tag));
  const query = search.trim();
  if (query === "") {
    return [...pool].sort((a, b) => Number(b.pinned) - Number(a.pinned) || b.updatedAt - a.updatedAt);
  }
  const needle = query.toLowerCase();
  const terms = queryTerms(query);
  const narrowed = last && last.notes === notes && last.tag === tag && needle.startsWith(last.query) ? last.pool : pool;
  const scored: { note: Item; score: number; at: number }[] = [];
  narrowed.forEach((note, at) => {
    const l = lower(note);
    const title = matchTermsScore(terms, l.title, note.title.length);
    if (title >= 0) scored.push({ note, score: title + 200, at });
    else if (l.body.includes(needle)) scored.push({ note, score: 100, at });
  });
  // The narrowed pool keeps the list's order, so ties still fall in that order.
  const kept = scored.map((s) => s.note);
  last = { notes, tag, query: needle, pool: kept };
  return scored.sort((a, b) => b.score - a.score || a.at - b.at).map((s) => s.note);
}

export interface RowFacts {
  tasks: { done: number; total: number } | null;
  line: string;
}

const rowFacts = new WeakMap<Item, RowFacts>();

export function noteRowFacts(note: Item): RowFacts {
  let facts = rowFacts.get(note);
  if (!facts) {
    const tasks = countTasks(note.body);
    const first = firstLine(note.body);
    const hasCanvas = typeof note.data?.canvas === "object" && note.data.canvas !== null;
    facts = {
      tasks: tasks.total > 0 ? tasks : null,
      line: first || (hasCanvas ? "Planning canvas" : "Empty note"),
    };
    rowFacts.set(note, facts);
  }
  return facts;
}

/** The note the view shows: the route's, else the first listed, never one the list lacks. */
export function selectedNote(list: readonly Item[], id: string | undefined): Item | null {
  if (id === undefined) return list[0] ?? null;
  return list.find((n) => n.id === id) ?? null;
}
