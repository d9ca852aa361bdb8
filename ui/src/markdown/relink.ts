// A note open in a writer while the store rewrote its links (an item it names was renamed): the
// rewritten links go into what the person typed, and nothing typed is lost.
import { findWikiLinks } from "./wikiLinks";

/**
 * The changed links when `after` is `before` with only the text inside some links changed: each
 * old "[[inner]]" with its new one. Null when anything else changed.
 */
export function relinkedLinks(before: string, after: string): Map<string, string> | null {
  const was = findWikiLinks(before);
  const now = findWikiLinks(after);
  if (was.length !== now.length) return null;
  const changes = new Map<string, string>();
  let at = 0;
  let atNow = 0;
  for (let i = 0; i < was.length; i++) {
    if (before.slice(at, was[i].start) !== after.slice(atNow, now[i].start)) return null;
    if (was[i].inner !== now[i].inner) {
      const known = changes.get(was[i].inner);
      if (known !== undefined && known !== now[i].inner) return null;
      changes.set(was[i].inner, now[i].inner);
    }
    at = was[i].end;
    atNow = now[i].end;
  }
  return before.slice(at) === after.slice(atNow) ? changes : null;
}

/**
 * The text a writer shows once the stored body moved from `base` to `stored` while it held
 * `typed`: the stored body when nothing was typed; the typed text with the store's rewritten links
 * when that was the store's change; else the typed text as it is.
 */
export function mergeStoredBody(base: string, typed: string, stored: string): string {
  if (typed === stored) return stored;
  const changes = relinkedLinks(base, stored);
  if (!changes || changes.size === 0) return typed === base ? stored : typed;
  let out = "";
  let at = 0;
  for (const link of findWikiLinks(typed)) {
    const next = changes.get(link.inner);
    if (next === undefined) continue;
    out += typed.slice(at, link.start) + `[[${next}]]`;
    at = link.end;
  }
  return out + typed.slice(at);
}
