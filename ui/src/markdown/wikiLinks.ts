// Wiki links, "[[Title]]": finding them outside code, reading their target,
// finding the item they name, and the texts the page writes to insert one.
import type { Item, ItemKind } from "../store/types";

export interface WikiLinkRef {
  title: string;
  kind: ItemKind | null;
  label: string | null;
}

export interface FoundWikiLink extends WikiLinkRef {
  start: number;
  end: number;
  /** The text between the brackets, untrimmed. */
  inner: string;
}

export const WIKI_INNER_MAX = 160;

const KIND_WORDS: Record<string, ItemKind> = {
  note: "note",
  project: "project",
  folder: "folder",
  subscription: "subscription",
  sub: "subscription",
  secret: "secret",
  login: "secret",
  sticky: "sticky",
};

export function parseWikiLink(inner: string): WikiLinkRef {
  const bar = inner.indexOf("|");
  const target = bar < 0 ? inner : inner.slice(0, bar);
  const rest = bar < 0 ? "" : inner.slice(bar + 1).trim();
  const label = rest === "" ? null : rest;
  const m = /^([A-Za-z]+)[ \t]*:[ \t]*([\s\S]*)$/.exec(target);
  const kind = m ? KIND_WORDS[m[1].toLowerCase()] ?? null : null;
  return { title: (kind && m ? m[2] : target).trim(), kind, label };
}

// A fence line: up to three spaces, then three or more backticks or tildes.
const FENCE = /^ {0,3}(`{3,}|~{3,})(.*)$/;

/**
 * Fenced blocks as the Markdown renderer reads them: a fence opens only at the start of a line
 * (a backtick fence's info text holds no backtick) and closes at a line of as many of the same
 * mark or more, else runs to the end.
 */
function fenceRanges(text: string): [number, number][] {
  const ranges: [number, number][] = [];
  let line = 0;
  while (line < text.length) {
    const end = text.indexOf("\n", line) < 0 ? text.length : text.indexOf("\n", line);
    const open = FENCE.exec(text.slice(line, end));
    if (!open || (open[1][0] === "`" && open[2].includes("`"))) {
      line = end + 1;
      continue;
    }
    let close = text.length;
    for (let next = end + 1; next < text.length;) {
      const nextEnd = text.indexOf("\n", next) < 0 ? text.length : text.indexOf("\n", next);
      const m = FENCE.exec(text.slice(next, nextEnd));
      if (m && m[1][0] === open[1][0] && m[1].length >= open[1].length && m[2].trim() === "") {
        close = nextEnd;
        break;
      }
      next = nextEnd + 1;
    }
    ranges.push([line, close]);
    line = close + 1;
  }
  return ranges;
}

/** Ranges of code (fenced blocks, then inline spans) that no link is looked for in. */
export function codeRanges(text: string): [number, number][] {
  const ranges = fenceRanges(text);
  const outside: [number, number][] = [];
  let at = 0;
  for (const [open, end] of ranges) {
    outside.push([at, open]);
    at = end;
  }
  if (at < text.length) outside.push([at, text.length]);
  const inline = /`[^`\n]*`/g;
  for (const [from, to] of outside) {
    const piece = text.slice(from, to);
    inline.lastIndex = 0;
    for (let m = inline.exec(piece); m; m = inline.exec(piece)) {
      ranges.push([from + m.index, from + m.index + m[0].length]);
    }
  }
  return ranges.sort((a, b) => a[0] - b[0]);
}

/** The pieces of a text outside code, as [start, end) offsets into the whole text. */
export function proseRanges(text: string): [number, number][] {
  const out: [number, number][] = [];
  let at = 0;
  for (const [from, to] of codeRanges(text)) {
    if (from > at) out.push([at, from]);
    at = Math.max(at, to);
  }
  if (at < text.length) out.push([at, text.length]);
  return out;
}

const LINK = new RegExp(`\\[\\[([^\\]\\r\\n]{1,${WIKI_INNER_MAX}})\\]\\]`, "g");

export function findWikiLinks(text: string): FoundWikiLink[] {
  const found: FoundWikiLink[] = [];
  if (!text.includes("[[")) return found;
  for (const [from, to] of proseRanges(text)) {
    const piece = text.slice(from, to);
    LINK.lastIndex = 0;
    for (let m = LINK.exec(piece); m; m = LINK.exec(piece)) {
      const ref = parseWikiLink(m[1]);
      if (ref.title === "") continue;
      found.push({ ...ref, inner: m[1], start: from + m.index, end: from + m.index + m[0].length });
    }
  }
  return found;
}

export function isLive(item: Item): boolean {
  return !item.deletedAt && !item.locked;
}

/** Adds an item to the list under a key, once in a row (an item seen twice in a row is kept once). */
export function addToIndex(map: Map<string, Item[]>, key: string, item: Item): void {
  const list = map.get(key);
  if (!list) map.set(key, [item]);
  else if (list[list.length - 1] !== item) list.push(item);
}

interface TitleIndex {
  exact: Map<string, Item[]>;
  folded: Map<string, Item[]>;
}

// One index per item list: a note of 200 links among 10,000 items stays quick,
// and a new list (any store change) builds a new one.
const indexes = new WeakMap<readonly Item[], TitleIndex>();

function titleIndex(items: readonly Item[]): TitleIndex {
  let index = indexes.get(items);
  if (index) return index;
  index = { exact: new Map(), folded: new Map() };
  const add = addToIndex;
  for (const item of items) {
    if (!isLive(item)) continue;
    const title = item.title.trim();
    add(index.exact, title, item);
    add(index.folded, title.toLowerCase(), item);
  }
  indexes.set(items, index);
  return index;
}

export function resolveWikiLink(items: readonly Item[], ref: Pick<WikiLinkRef, "title" | "kind">): Item | null {
  const title = ref.title.trim();
  if (title === "") return null;
  const index = titleIndex(items);
  const pick = (list: Item[] | undefined) => list?.find((it) => !ref.kind || it.kind === ref.kind) ?? null;
  return pick(index.exact.get(title)) ?? pick(index.folded.get(title.toLowerCase()));
}

export function wikiLinkText(item: Item, items: readonly Item[]): string {
  const title = item.title.trim();
  const folded = title.toLowerCase();
  const clash = items.some((it) =>
    it.id !== item.id && it.kind !== item.kind && isLive(it) && it.title.trim().toLowerCase() === folded);
  return clash ? `[[${item.kind}:${title}]]` : `[[${title}]]`;
}

const UNSAFE_IN_LINK = /[[\]|\r\n]/;

/** The text with the selected words turned into a labelled link to the item, or null when that can't be. */
export function linkSelection(text: string, start: number, end: number, item: Pick<Item, "kind" | "title">): string | null {
  if (start < 0 || end > text.length || start >= end) return null;
  const words = text.slice(start, end);
  const title = item.title.trim();
  if (words.trim() === "" || title === "") return null;
  if (UNSAFE_IN_LINK.test(words) || UNSAFE_IN_LINK.test(title)) return null;
  const inner = `${item.kind}:${title}|${words}`;
  if (inner.length > WIKI_INNER_MAX) return null;
  return `${text.slice(0, start)}[[${inner}]]${text.slice(end)}`;
}
