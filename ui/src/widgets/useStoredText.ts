// A writer's own copy of an item's text, kept in step with the stored text: a change stored
// elsewhere (the store's rewrite of a renamed item's links) is taken when nothing is typed, or
// merged into the typing and saved; nothing typed is lost and no old link is written back.
import { useEffect, useRef } from "react";
import { mergeStoredBody, relinkedLinks } from "../markdown/relink";
import { changesOnTheirWay } from "../store/store";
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

  useEffect(() => {
    const was = base.current;
    if (stored === was) return;
    const prior = older.current;
    older.current = was;
    base.current = stored;
    if (stored === typed.current) return;
    // A failed save put the copy back: what is typed stays, and the next keystroke saves it.
    if (stored === prior && !relinkedLinks(was, stored)?.size) return;
    const next = mergeStoredBody(was, typed.current, stored);
    typed.current = next;
    setText(next);
    // A save still waiting holds the old links: it takes the merged text instead.
    if (next !== stored || save().pending()) save().schedule(next);
  }, [stored, setText, save]);

  const guard = useRef<StoredText | null>(null);
  if (!guard.current) {
    guard.current = {
      guard(value, write) {
        const incoming = changesOnTheirWay(id);
        if (incoming) void incoming.then(() => save().schedule(typed.current));
        else write(value);
      },
    };
  }
  return guard.current;
}
