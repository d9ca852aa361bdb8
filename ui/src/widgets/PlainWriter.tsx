// A text area that grows with its text; Tab writes two spaces.
import { type KeyboardEvent, type Ref, useImperativeHandle, useLayoutEffect, useRef } from "react";
import { editField } from "../keys/textUndo";

export interface PlainWriterProps {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  mono?: boolean;
  onBlur?: () => void;
  label?: string;
  ref?: Ref<HTMLTextAreaElement | null>;
}

/**
 * Fits the text area's height to its text. Text that only grew is measured as it stands: collapsing
 * the area first would move everything below it and back on every keystroke, and the engine paints
 * all of that again. Only text taken away (or the first fit) collapses it to find the smaller height.
 */
export function useGrow(area: { current: HTMLTextAreaElement | null }, value: string): void {
  const fitted = useRef(-1);
  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    const shrunk = fitted.current < 0 || value.length < fitted.current;
    fitted.current = value.length;
    if (shrunk) el.style.height = "auto";
    else if (el.scrollHeight <= el.clientHeight) return;
    el.style.height = `${el.scrollHeight + 2}px`;
  }, [area, value]);
}

/** A caret to put back once the new text is on screen (a controlled text area would jump to its end). */
export function usePendingCaret(area: { current: HTMLTextAreaElement | null }, value: string): (at: number) => void {
  const pending = useRef<number | null>(null);
  useLayoutEffect(() => {
    if (pending.current === null || !area.current) return;
    const at = pending.current;
    pending.current = null;
    area.current.setSelectionRange(at, at);
  }, [area, value]);
  return (at) => {
    pending.current = at;
  };
}

export function withSpaces(area: HTMLTextAreaElement): { text: string; caret: number } {
  const { selectionStart: s, selectionEnd: e, value } = area;
  return { text: `${value.slice(0, s)}  ${value.slice(e)}`, caret: s + 2 };
}

export function PlainWriter({ value, onChange, placeholder, mono, onBlur, label, ref }: PlainWriterProps) {
  const area = useRef<HTMLTextAreaElement>(null);
  useImperativeHandle(ref, () => area.current as HTMLTextAreaElement, []);
  useGrow(area, value);
  const setCaret = usePendingCaret(area, value);
  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    // Shift Tab moves the focus back as anywhere else; only Tab writes.
    if (e.key === "Tab" && !e.shiftKey && !e.ctrlKey && !e.metaKey && !e.altKey) {
      e.preventDefault();
      const edit = withSpaces(e.currentTarget);
      setCaret(edit.caret);
      if (!editField(e.currentTarget, edit.text)) onChange(edit.text);
    }
  };
  return (
    <textarea
      ref={area}
      className={`writer${mono ? " mono" : ""}`}
      dir="auto"
      value={value}
      placeholder={placeholder}
      aria-label={label}
      spellCheck={!mono}
      onChange={(e) => onChange(e.target.value)}
      onKeyDown={onKeyDown}
      onBlur={onBlur}
    />
  );
}
