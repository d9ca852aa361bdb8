// A writer's own copy of an item's text, kept in step with the stored text: a change stored
// elsewhere (the store's rewrite of a renamed item's links) is taken when nothing is typed, or
// merged into the typing and saved; nothing typed is lost and no old link is written back.
import { useLayoutEffect, useRef } from "react";
import { mergeStoredBody, relinkedLinks } from "../markdown/relink";
import { changesOnTheirWay, useStore } from "../store/store";
import type { DebouncedSave } from "./useDebouncedSave";

export interface StoredText {
  /** Runs the save, or holds it back while a rename or a change of the item is on its way in. */
  guard(value: string, save: (value: string) => void): void;
}

export function useStoredText(
  id: string,
  stored: string,
  text: string,
  setText: (text: string) => void,
  save: () => DebouncedSave<string>,
): StoredText {
  // The stored text the writer was last in step with, the one before it, and the writer's text.
  const base = useRef(stored);
  const older = useRef<string | null>(null);
  const typed = useRef(text);
  typed.current = text;

  // Takes a stored text the writer has not seen yet: the text it shows from now on, or null when
  // that text needs nothing from it.
  const catchUp = useRef((now: string): string | null => {
    const was = base.current;
    if (now === was) return null;
    const prior = older.current;
    older.current = was;
    base.current = now;
    if (now === typed.current) return null;
    // A failed save put the copy back: what is typed stays, and the next keystroke saves it.
    if (now === prior && !relinkedLinks(was, now)?.size) return null;
    const next = mergeStoredBody(was, typed.current, now);
    typed.current = next;
    setText(next);
    return next;
  }).current;

  // Before the browser paints or takes the next key: a key taken first would be typed into the
  // old text and lost to the merged one, and a save sent first would write the old links back.
  useLayoutEffect(() => {
    const next = catchUp(stored);
    // A save still waiting holds the old links: it takes the merged text instead.
    if (next !== null && (next !== stored || save().pending())) save().schedule(next);
  }, [stored, catchUp, save]);

  const guard = useRef<StoredText | null>(null);
  if (!guard.current) {
    guard.current = {
      guard(value, write) {
        const incoming = changesOnTheirWay(id);
        if (incoming) {
          void incoming.then(() => save().schedule(typed.current));
          return;
        }
        // The store may hold a rewrite this writer has not rendered yet: a save of the text as
        // typed would write the old links back over it.
        const now = useStore.getState().items.find((it) => it.id === id)?.body;
        write((now === undefined ? null : catchUp(now)) ?? value);
      },
    };
  }
  return guard.current;
}
