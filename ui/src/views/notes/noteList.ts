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
// Results of this list are kept by query, so deleting back costs nothing.
let memo: { notes: readonly Item[]; tag: string | null; last: string; ranked: Map<string, Item[]> } | null = null;
const MEMO_KEEP = 64;

export function rankNotes(notes: readonly Item[], search: string, tag: string | null): Item[] {
  const pool = tag === null ? notes : notes.filter((n) => n.tags.includes(tag));
  const query = search.trim();
  if (query === "") {
    return [...pool].sort((a, b) => Number(b.pinned) - Number(a.pinned) || b.updatedAt - a.updatedAt);
  }
  const needle = query.toLowerCase();
  if (!memo || memo.notes !== notes || memo.tag !== tag) memo = { notes, tag, last: "", ranked: new Map() };
  const known = memo.ranked.get(needle);
  if (known) {
    memo.last = needle;
    return known;
  }
  const terms = queryTerms(query);
  const previous = memo.last && needle.startsWith(memo.last) ? memo.ranked.get(memo.last) : undefined;
  // Narrowing from a ranked list: restore the list's own order first, so ties fall as they would.
  const keep = previous ? new Set(previous) : null;
  const narrowed = keep ? pool.filter((n) => keep.has(n)) : pool;
  const scored: { note: Item; score: number; at: number }[] = [];
  narrowed.forEach((note, at) => {
    const l = lower(note);
    const title = matchTermsScore(terms, l.title, note.title.length);
    if (title >= 0) scored.push({ note, score: title + 200, at });
    else if (l.body.includes(needle)) scored.push({ note, score: 100, at });
  });
  const ranked = scored.sort((a, b) => b.score - a.score || a.at - b.at).map((s) => s.note);
  if (memo.ranked.size >= MEMO_KEEP) memo.ranked.clear();
  memo.ranked.set(needle, ranked);
  memo.last = needle;
  return ranked;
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
