// The notes list: which notes show, in what order, and what each row says.
import { firstLine } from "../../format/text";
import { countTasks } from "../../markdown/tasks";
import { matchScore } from "../../markdown/matchScore";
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

// Items are replaced, never changed in place, so a lower-cased body kept per
// item object stays true and the search lower-cases each body once.
const lowerBodies = new WeakMap<Item, string>();
function lowerBody(note: Item): string {
  let lower = lowerBodies.get(note);
  if (lower === undefined) {
    lower = note.body.toLowerCase();
    lowerBodies.set(note, lower);
  }
  return lower;
}

/** Fills the lower-cased bodies ahead of the first search, e.g. when the list loads. */
export function warmSearch(notes: readonly Item[]): void {
  for (const note of notes) lowerBody(note);
}

export function rankNotes(notes: readonly Item[], search: string, tag: string | null): Item[] {
  const pool = tag === null ? notes : notes.filter((n) => n.tags.includes(tag));
  const query = search.trim();
  if (query === "") {
    return [...pool].sort((a, b) => Number(b.pinned) - Number(a.pinned) || b.updatedAt - a.updatedAt);
  }
  const needle = query.toLowerCase();
  const scored: { note: Item; score: number; at: number }[] = [];
  pool.forEach((note, at) => {
    const title = matchScore(query, note.title);
    if (title >= 0) scored.push({ note, score: title + 200, at });
    else if (lowerBody(note).includes(needle)) scored.push({ note, score: 100, at });
  });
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
