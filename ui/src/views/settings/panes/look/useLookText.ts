// A text field over one text of the look: it keeps what is typed, saves a moment after the last change (or at
// once on flush), and takes a stored text that changed elsewhere (an Undo, a reset, Ctrl Shift 0).
import { useEffect, useRef, useState } from "react";
import { useStore } from "../../../../store/store";
import { useDebounced } from "../../../../widgets/hooks";

type TextKey = "name" | "customCss";

export function useLookText(key: TextKey, delay: number, shape: (text: string) => string = (t) => t) {
  const stored = useStore((s) => s.settings.appearance[key]);
  const [text, setText] = useState(stored);
  // The last text this field saved; any other stored text came from elsewhere.
  const sent = useRef(stored);
  useEffect(() => {
    if (stored === sent.current) return;
    sent.current = stored;
    setText(stored);
  }, [stored]);
  const save = useDebounced((value: string) => {
    const next = shape(value);
    sent.current = next;
    if (next !== useStore.getState().settings.appearance[key]) useStore.getState().setAppearance({ [key]: next });
  }, delay);
  return {
    stored,
    text,
    /** Shows the text and saves it after the pause. */
    edit(value: string) {
      setText(value);
      save.call(value);
    },
    /** Saves what is shown now, and shows it as saved. */
    flush(value: string = text) {
      save.call(value);
      save.flush();
      setText(shape(value));
    },
  };
}
