// What an item links to through its texts, and what links back to it.
import { sliceChars } from "../format/text";
import type { Item } from "../store/types";
import { addToIndex, type FoundWikiLink, findWikiLinks, isLive, resolveWikiLink } from "./wikiLinks";

interface RawCard {
  text: string;
  kind: unknown;
  noteId: unknown;
}

function rawCards(item: Item): RawCard[] {
  const canvas = item.data?.canvas as { nodes?: unknown } | undefined;
  const nodes = canvas && typeof canvas === "object" ? canvas.nodes : undefined;
  if (!Array.isArray(nodes)) return [];
  return nodes
    .filter((n): n is Record<string, unknown> => typeof n === "object" && n !== null)
    .map((n) => ({ text: typeof n.text === "string" ? n.text : "", kind: n.kind, noteId: n.noteId }));
}

/** The body, then the text of each canvas card, one per line. */
export function itemTexts(item: Item, body: string = item.body): string {
  const cards = rawCards(item);
  return cards.length === 0 ? body : [body, ...cards.map((c) => c.text)].join("\n");
}

export function canvasNoteIds(item: Item): string[] {
  return rawCards(item)
    .filter((c) => c.kind === "note" && typeof c.noteId === "string")
    .map((c) => c.noteId as string);
}

interface LinkFacts {
  texts: string;
  links: FoundWikiLink[];
  noteIds: string[];
}

// Items are replaced, never changed in place: what an item object links to is
// worked out once, so "Mentioned in" over thousands of notes stays quick.
const facts = new WeakMap<Item, LinkFacts>();

function linkFacts(item: Item): LinkFacts {
  let f = facts.get(item);
  if (!f) {
    const texts = itemTexts(item);
    f = { texts, links: texts.includes("[[") ? findWikiLinks(texts) : [], noteIds: canvasNoteIds(item) };
    facts.set(item, f);
  }
  return f;
}

export function outgoingLinkIds(item: Item, items: readonly Item[], body: string = item.body): string[] {
  const out = new Set<string>();
  const links = body === item.body ? linkFacts(item).links : findWikiLinks(itemTexts(item, body));
  for (const link of links) {
    const target = resolveWikiLink(items, link);
    if (target && target.id !== item.id) out.add(target.id);
  }
  const cards = canvasNoteIds(item);
  // Only a canvas needs the live ids: a plain note's save skips a pass over every item.
  if (cards.length > 0) {
    const live = new Set(items.filter(isLive).map((it) => it.id));
    for (const id of cards) {
      if (id !== item.id && live.has(id)) out.add(id);
    }
  }
  return [...out];
}

export const SNIPPET_MAX = 140;
const SENTENCE_END = new Set([".", "!", "?", "\n"]);

/** The sentence around a link, cut to a window that holds the link. */
export function linkSnippet(text: string, start: number, end: number, max = SNIPPET_MAX): string {
  let from = start;
  while (from > 0 && !SENTENCE_END.has(text[from - 1])) from--;
  let to = end;
  while (to < text.length && !SENTENCE_END.has(text[to])) to++;
  let sentence = text.slice(from, to);
  let offset = start - from;
  const strip = (re: RegExp) => {
    const m = re.exec(sentence);
    if (!m || m[0].length === 0) return;
    sentence = sentence.slice(m[0].length);
    offset -= m[0].length;
  };
  strip(/^\s+/);
  strip(/^(?:[-*+]|\d+[.)])[ \t]+(?:\[[ xX]\][ \t]*)?/);
  strip(/^[#\s]+/);
  sentence = sentence.trimEnd();
  if (sentence.length <= max) return sentence;
  const at = Math.max(0, Math.min(offset - Math.floor(max / 2), sentence.length - max));
  const window = sliceChars(sentence, at, at + max).trim();
  return `${at > 0 ? "…" : ""}${window}${at + max < sentence.length ? "…" : ""}`;
}

export interface Backlink {
  item: Item;
  snippet: string;
}

export const CANVAS_BACKLINK = "Linked on this note's canvas.";

interface MentionIndex {
  /** Items with a link whose lower-cased title is the key, in the list's order. */
  byTitle: Map<string, Item[]>;
  /** Items whose canvas shows the key's note. */
  byCard: Map<string, Item[]>;
}

const mentionIndexes = new WeakMap<readonly Item[], MentionIndex>();

function mentionIndex(items: readonly Item[]): MentionIndex {
  let index = mentionIndexes.get(items);
  if (index) return index;
  index = { byTitle: new Map(), byCard: new Map() };
  const add = addToIndex;
  for (const item of items) {
    if (!isLive(item)) continue;
    const f = linkFacts(item);
    for (const link of f.links) add(index.byTitle, link.title.toLowerCase(), item);
    for (const id of f.noteIds) add(index.byCard, id, item);
  }
  mentionIndexes.set(items, index);
  return index;
}

export function backlinksOf(items: readonly Item[], item: Item): Backlink[] {
  const title = item.title.trim().toLowerCase();
  const index = mentionIndex(items);
  const candidates = new Set([...(title ? index.byTitle.get(title) ?? [] : []), ...(index.byCard.get(item.id) ?? [])]);
  const out: Backlink[] = [];
  if (candidates.size === 0) return out;
  for (const other of items) {
    if (other.id === item.id || !candidates.has(other)) continue;
    const f = linkFacts(other);
    let snippet: string | null = null;
    if (title !== "") {
      for (const link of f.links) {
        // Only a link carrying this title can land here; resolve the few that do.
        if (link.title.toLowerCase() !== title) continue;
        if (resolveWikiLink(items, link)?.id === item.id) {
          snippet = linkSnippet(f.texts, link.start, link.end);
          break;
        }
      }
    }
    if (snippet === null && f.noteIds.includes(item.id)) snippet = CANVAS_BACKLINK;
    if (snippet !== null) out.push({ item: other, snippet });
  }
  return out.sort((a, b) => b.item.updatedAt - a.item.updatedAt);
}
