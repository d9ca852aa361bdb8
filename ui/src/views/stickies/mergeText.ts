// One note typed into in two windows at once: each side's field takes the other's change
// without dropping what was typed here.
import { changedSpan } from "../../keys/textUndo";

/**
 * The text with both changes made to `base`: `local` (typed here) and `remote` (stored by the
 * other window). Where the two changed the same stretch, the stretch holds both new pieces,
 * the other window's first, so no typed words are lost.
 */
export function mergeEdits(base: string, local: string, remote: string): string {
  if (local === base || local === remote) return remote;
  if (remote === base) return local;
  const mine = changedSpan(base, local);
  const theirs = changedSpan(base, remote);
  if (mine.end <= theirs.start && !(mine.start === mine.end && theirs.start === theirs.end && mine.start === theirs.start)) {
    return base.slice(0, mine.start) + mine.text + base.slice(mine.end, theirs.start) + theirs.text + base.slice(theirs.end);
  }
  if (theirs.end <= mine.start) {
    return base.slice(0, theirs.start) + theirs.text + base.slice(theirs.end, mine.start) + mine.text + base.slice(mine.end);
  }
  const start = Math.min(mine.start, theirs.start);
  const end = Math.max(mine.end, theirs.end);
  return base.slice(0, start) + theirs.text + mine.text + base.slice(end);
}

/** Where a caret at `caret` in `before` stands in `after`, the changed stretch moving it on. */
export function caretAfter(before: string, after: string, caret: number): number {
  const span = changedSpan(before, after);
  if (caret <= span.start) return caret;
  if (caret >= span.end) return caret + span.text.length - (span.end - span.start);
  return span.start + span.text.length;
}
