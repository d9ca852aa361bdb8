// A renamed item keeps its wiki links: the links that named it are written with the new title,
// their kind word and label kept, so they, their text and "Mentioned in" survive the rename.
import { useStore } from "../store/store";
import type { Item, ItemInput } from "../store/types";
import { WIKI_INNER_MAX, findWikiLinks, isLive, parseWikiLink, resolveWikiLink } from "./wikiLinks";

const UNSAFE_IN_TITLE = /[[\]|\r\n]/;

/** A title a link can carry: not blank, no brackets, bar or line break. */
export function linkableTitle(title: string): boolean {
  return title.trim() !== "" && !UNSAFE_IN_TITLE.test(title);
}

/**
 * True when item `id` can take links under `title`: the title is linkable and no other live item
 * of its kind holds it. Links written under a shared title would find whichever item comes
 * first, and the next rename would carry the other item's links away with them.
 */
export function titleCarriesLinks(items: readonly Item[], id: string, title: string): boolean {
  if (!linkableTitle(title)) return false;
  const self = items.find((it) => it.id === id);
  const folded = title.trim().toLowerCase();
  return !items.some((it) => it.id !== id && it.kind === self?.kind && isLive(it) && it.title.trim().toLowerCase() === folded);
}

/**
 * `text` with every link that `items` resolve to the item `id` naming `title` instead; a kind
 * word is added when another kind holds the new title. Links of other items stay as they are.
 */
export function renameLinksIn(text: string, items: readonly Item[], id: string, title: string, kindWord: string | null): string {
  if (!text.includes("[[")) return text;
  let out = "";
  let at = 0;
  for (const link of findWikiLinks(text)) {
    if (resolveWikiLink(items, link)?.id !== id) continue;
    const bar = link.inner.indexOf("|");
    const target = bar < 0 ? link.inner : link.inner.slice(0, bar);
    const rest = bar < 0 ? "" : link.inner.slice(bar);
    const word = parseWikiLink(target).kind ? /^[A-Za-z]+[ \t]*:[ \t]*/.exec(target)?.[0] ?? "" : "";
    const inner = (word || (kindWord ? `${kindWord}:` : "")) + title.trim() + rest;
    // Too long to be a link: the old text stays rather than a broken one.
    if (inner.length > WIKI_INNER_MAX) continue;
    out += text.slice(at, link.start) + `[[${inner}]]`;
    at = link.end;
  }
  return at === 0 ? text : out + text.slice(at);
}

export interface RenameEdit {
  id: string;
  patch: ItemInput;
}

/**
 * The edits that carry the links to item `id` over from `oldTitle` to `newTitle`, in the other
 * live items' bodies and canvas cards. A link counts as naming the item when it found it under
 * the old title; where several items share that title, a link that found another one is left.
 */
export function planRename(items: readonly Item[], id: string, oldTitle: string, newTitle: string): RenameEdit[] {
  if (!titleCarriesLinks(items, id, newTitle) || oldTitle.trim() === newTitle.trim()) return [];
  const renamed = items.find((it) => it.id === id);
  if (!renamed) return [];
  const before = items.map((it) => (it.id === id ? { ...it, title: oldTitle } : it));
  const folded = newTitle.trim().toLowerCase();
  const clash = items.some((it) => it.id !== id && it.kind !== renamed.kind && isLive(it) && it.title.trim().toLowerCase() === folded);
  const kindWord = clash ? renamed.kind : null;
  const edits: RenameEdit[] = [];
  for (const item of items) {
    if (item.id === id || !isLive(item)) continue;
    const patch: ItemInput = {};
    const body = renameLinksIn(item.body, before, id, newTitle, kindWord);
    if (body !== item.body) patch.body = body;
    const canvas = item.data?.canvas as { nodes?: unknown } | undefined;
    if (canvas && typeof canvas === "object" && Array.isArray(canvas.nodes)) {
      let changed = false;
      const nodes = canvas.nodes.map((node: unknown) => {
        if (typeof node !== "object" || node === null || typeof (node as { text?: unknown }).text !== "string") return node;
        const text = (node as { text: string }).text;
        const next = renameLinksIn(text, before, id, newTitle, kindWord);
        if (next === text) return node;
        changed = true;
        return { ...node, text: next };
      });
      if (changed) patch.data = { canvas: { ...canvas, nodes } };
    }
    if (patch.body !== undefined || patch.data !== undefined) edits.push({ id: item.id, patch });
  }
  return edits;
}

// The title the links were last written for, while a rename passes through titles no link can
// carry (a blank one, or one another item holds, on the way to another).
const linkedTitles = new Map<string, string>();

/** Saves an item's new title, then rewrites the links that named it by the old one. */
export async function renameItem(id: string, title: string, options?: { quiet?: boolean }): Promise<boolean> {
  const item = useStore.getState().items.find((it) => it.id === id);
  if (!item) return false;
  const old = linkedTitles.get(id) ?? item.title;
  if (!(await useStore.getState().update(id, { title }, options))) return false;
  if (!titleCarriesLinks(useStore.getState().items, id, title)) {
    if (linkableTitle(old)) linkedTitles.set(id, old);
    return true;
  }
  linkedTitles.delete(id);
  for (const edit of planRename(useStore.getState().items, id, old, title)) {
    await useStore.getState().update(edit.id, edit.patch);
  }
  return true;
}
