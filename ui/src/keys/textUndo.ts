// Undo and redo in text fields, the same in every engine: WebKitGTK maps no keys to them, and
// Chromium's own mapping is turned off here so that a press never undoes twice.

import { chordKey } from "./keyNames";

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

/** Ctrl Z undoes; Ctrl Shift Z and Ctrl Y redo (Command on a Mac keyboard), on any layout. */
export function historyStep(
  e: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey"> & { code?: string },
): HistoryStep | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  const key = chordKey({ key: e.key, code: e.code ?? "" });
  if (key === "z") return e.shiftKey ? "redo" : "undo";
  if (key === "y" && !e.shiftKey) return "redo";
  return null;
}

// Each field keeps its own history. The document's one history would undo the step of another
// field, and a step cancelled there still moves to the engine's redo list, so that a redo typed
// the other field's text a second time.

/** One edit: the text `removed` at `start` became `inserted`. */
interface Step {
  start: number;
  removed: string;
  inserted: string;
  kind: string;
  at: number;
  open: boolean;
}

interface FieldHistory {
  last: string;
  undo: Step[];
  redo: Step[];
}

type Editable = HTMLInputElement | HTMLTextAreaElement;

export const HISTORY_STEPS = 100;
// Typing within this pause of the last key joins one step, as the engines' own typing runs do.
export const TYPING_RUN_MS = 1500;

const histories = new WeakMap<Editable, FieldHistory>();
let applying = false;

const isEditable = (f: unknown): f is Editable => f instanceof HTMLInputElement || f instanceof HTMLTextAreaElement;

function historyOf(field: Editable): FieldHistory {
  let h = histories.get(field);
  if (!h) {
    h = { last: field.value, undo: [], redo: [] };
    histories.set(field, h);
  }
  return h;
}

/** A text that changed without the person typing (a reply, another window) ends the history. */
function sync(field: Editable): FieldHistory {
  const h = historyOf(field);
  if (h.last !== field.value) {
    h.last = field.value;
    h.undo = [];
    h.redo = [];
  }
  return h;
}

function seal(field: Editable): void {
  const top = histories.get(field)?.undo.at(-1);
  if (top) top.open = false;
}

const MOVES = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown"]);

const RUNS = new Set(["insertText", "deleteContentBackward", "deleteContentForward"]);

function record(field: Editable, kind: string): void {
  const h = historyOf(field);
  const before = h.last;
  const after = field.value;
  h.last = after;
  if (before === after) return;
  const span = changedSpan(before, after);
  const step: Step = { start: span.start, removed: before.slice(span.start, span.end), inserted: span.text, kind, at: Date.now(), open: true };
  h.redo = [];
  const top = h.undo.at(-1);
  if (top && top.open && top.kind === kind && RUNS.has(kind) && step.at - top.at < TYPING_RUN_MS && joins(top, step)) {
    // The run's text before it began, then one span from there to now.
    const first = before.slice(0, top.start) + top.removed + before.slice(top.start + top.inserted.length);
    const whole = changedSpan(first, after);
    Object.assign(top, { start: whole.start, removed: first.slice(whole.start, whole.end), inserted: whole.text, at: step.at });
    return;
  }
  if (top) top.open = false;
  h.undo.push(step);
  if (h.undo.length > HISTORY_STEPS) h.undo.shift();
}

// A typing run goes on where the last key left the caret.
function joins(top: Step, step: Step): boolean {
  if (step.kind === "insertText") return step.removed === "" && step.start === top.start + top.inserted.length;
  if (step.kind === "deleteContentBackward") return step.inserted === "" && step.start + step.removed.length === top.start;
  return step.inserted === "" && step.start === top.start;
}

const valueSetter = (field: Editable) =>
  Object.getOwnPropertyDescriptor(field instanceof HTMLInputElement ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype, "value")?.set;

function put(field: Editable, text: string, caret: number, kind: HistoryStep): void {
  // The prototype's setter, so that a controlled field sees a change and its handler follows.
  const set = valueSetter(field);
  if (set) set.call(field, text);
  else field.value = text;
  historyOf(field).last = text;
  try {
    field.setSelectionRange(caret, caret);
  } catch {
    // Some input types have no caret.
  }
  applying = true;
  try {
    field.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: kind === "undo" ? "historyUndo" : "historyRedo" }));
  } finally {
    applying = false;
  }
}

/** Undoes or redoes one step of this field's own history; false when it has none. */
export function fieldStep(field: Editable, step: HistoryStep): boolean {
  const h = sync(field);
  const from = step === "undo" ? h.undo : h.redo;
  const s = from.pop();
  if (!s) return false;
  const text = field.value;
  s.open = false;
  if (step === "undo") {
    put(field, text.slice(0, s.start) + s.removed + text.slice(s.start + s.inserted.length), s.start + s.removed.length, step);
    h.redo.push(s);
  } else {
    put(field, text.slice(0, s.start) + s.inserted + text.slice(s.start + s.removed.length), s.start + s.inserted.length, step);
    h.undo.push(s);
  }
  return true;
}

/**
 * Runs undo or redo for a key press in a text field; true when it took the key. Text inputs and
 * text areas use their own history; an editable element falls back on the engine's.
 */
export function handleHistoryKey(e: KeyboardEvent): boolean {
  if (e.defaultPrevented || e.isComposing) return false;
  const step = historyStep(e);
  const field = step && textField(e.target);
  if (!step || !field) return false;
  e.preventDefault();
  if (isEditable(field)) {
    fieldStep(field, step);
    return true;
  }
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

/** Installs the keys and the fields' histories for the life of a window; returns the remover. */
export function installTextUndo(target: Window = window): () => void {
  const onKey = (e: KeyboardEvent) => {
    const field = textField(e.target);
    if (isEditable(field)) {
      sync(field);
      // Typing after the caret moved is a step of its own.
      if (MOVES.has(e.key)) seal(field);
    }
    void handleHistoryKey(e);
  };
  const onPointer = (e: Event) => {
    const field = textField(e.target);
    if (isEditable(field)) seal(field);
  };
  const onBefore = (e: Event) => {
    const field = textField(e.target);
    if (isEditable(field) && !applying) sync(field);
  };
  const onInput = (e: Event) => {
    const field = textField(e.target);
    if (!isEditable(field) || applying) return;
    record(field, e instanceof InputEvent ? e.inputType : "");
  };
  const onFocus = (e: Event) => {
    const field = textField(e.target);
    if (isEditable(field)) {
      sync(field);
      seal(field);
    }
  };
  // Capture: before a view's own keys, which see the press as taken, and before a controlled
  // field's handler puts its own text back.
  target.addEventListener("keydown", onKey, true);
  target.addEventListener("beforeinput", onBefore, true);
  target.addEventListener("input", onInput, true);
  target.addEventListener("focusin", onFocus, true);
  target.addEventListener("pointerdown", onPointer, true);
  return () => {
    target.removeEventListener("pointerdown", onPointer, true);
    target.removeEventListener("keydown", onKey, true);
    target.removeEventListener("beforeinput", onBefore, true);
    target.removeEventListener("input", onInput, true);
    target.removeEventListener("focusin", onFocus, true);
  };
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
