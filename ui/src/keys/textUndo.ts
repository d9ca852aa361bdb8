// Undo and redo in text fields, the same in every engine: WebKitGTK maps no keys to them, and
// Chromium's own mapping is turned off here so that a press never undoes twice.

export type HistoryStep = "undo" | "redo";

// Input types that hold typed text; a checkbox or a range has nothing to undo.
const TEXT_INPUTS = new Set(["", "text", "search", "url", "email", "tel", "password", "number"]);

/** The text field the key went to, when it takes typing. */
export function textField(target: EventTarget | null): HTMLInputElement | HTMLTextAreaElement | HTMLElement | null {
  if (target instanceof HTMLTextAreaElement) return target.readOnly || target.disabled ? null : target;
  if (target instanceof HTMLInputElement) {
    if (!TEXT_INPUTS.has(target.type) || target.readOnly || target.disabled) return null;
    return target;
  }
  if (target instanceof HTMLElement && target.isContentEditable) return target;
  return null;
}

/** Ctrl Z undoes; Ctrl Shift Z and Ctrl Y redo (Command on a Mac keyboard). */
export function historyStep(e: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey">): HistoryStep | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  const key = e.key.toLowerCase();
  if (key === "z") return e.shiftKey ? "redo" : "undo";
  if (key === "y" && !e.shiftKey) return "redo";
  return null;
}

/**
 * Runs undo or redo for a key press in a text field; true when it took the key. The engine's
 * history events reach the field as `input`, so controlled fields follow.
 */
export function handleHistoryKey(e: KeyboardEvent): boolean {
  if (e.defaultPrevented || e.isComposing) return false;
  const step = historyStep(e);
  const field = step && textField(e.target);
  if (!step || !field) return false;
  e.preventDefault();
  // The document keeps one history: a step that would change another field than this one stays undone.
  const stray = (ev: Event) => {
    const target = ev.target;
    if (ev instanceof InputEvent && ev.inputType.startsWith("history") && target instanceof Node && !field.contains(target)) {
      ev.preventDefault();
    }
  };
  document.addEventListener("beforeinput", stray, true);
  try {
    document.execCommand(step);
  } finally {
    document.removeEventListener("beforeinput", stray, true);
  }
  return true;
}

/** Installs the keys for the life of a window; returns the remover. */
export function installTextUndo(target: Window = window): () => void {
  const onKey = (e: KeyboardEvent) => void handleHistoryKey(e);
  // Capture: before a view's own keys, which see the press as taken.
  target.addEventListener("keydown", onKey, true);
  return () => target.removeEventListener("keydown", onKey, true);
}

const isHigh = (c: number) => c >= 0xd800 && c <= 0xdbff;
const isLow = (c: number) => c >= 0xdc00 && c <= 0xdfff;

/** The one span that differs between two texts, as a replacement of old[start, end) by text. */
export function changedSpan(old: string, next: string): { start: number; end: number; text: string } {
  let start = 0;
  const max = Math.min(old.length, next.length);
  while (start < max && old[start] === next[start]) start += 1;
  // Never split a character of two code units.
  if (start > 0 && isHigh(old.charCodeAt(start - 1))) start -= 1;
  let tail = 0;
  while (tail < max - start && old[old.length - 1 - tail] === next[next.length - 1 - tail]) tail += 1;
  if (tail > 0 && isLow(old.charCodeAt(old.length - tail))) tail -= 1;
  return { start, end: old.length - tail, text: next.slice(start, next.length - tail) };
}

/**
 * Puts `next` into a focused text field as an edit of the engine's own, so that Ctrl Z takes it
 * back like typing; false when the field is not focused or the engine refused, and the caller
 * sets the value itself.
 */
export function editField(field: HTMLInputElement | HTMLTextAreaElement, next: string): boolean {
  if (typeof document.execCommand !== "function" || document.activeElement !== field) return false;
  const old = field.value;
  if (old === next) return true;
  const span = changedSpan(old, next);
  field.setSelectionRange(span.start, span.end);
  const done = span.text === "" ? document.execCommand("delete") : document.execCommand("insertText", false, span.text);
  return done && field.value === next;
}
