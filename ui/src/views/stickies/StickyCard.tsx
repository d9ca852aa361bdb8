// One sticky note: the board's card and the floating window's whole page.
import { type RefObject, useEffect, useLayoutEffect, useRef, useState } from "react";
import { ArrowSquareOut, CaretDown, CaretUp, Palette, PushPin, Trash, X } from "@phosphor-icons/react";
import { shortAge } from "../../format/time";
import { mergeStoredBody, relinkedLinks } from "../../markdown/relink";
import { STICKY_COLORS } from "../../store/actions";
import type { Item, ItemInput } from "../../store/types";
import { caretAfter, mergeEdits } from "./mergeText";
import { PatchBuffer } from "./patchBuffer";
import { STICKY_COLOR_NAMES, firstBodyLine, readSticky, stickyLean, stickyName } from "./stickyData";

export interface StickyCardProps {
  item: Item;
  mode?: "board" | "window";
  autofocus?: boolean;
  onPatch: (patch: ItemInput) => void;
  onRemove: () => void;
  onPopOut?: () => void;
  onClose?: () => void;
  className?: string;
}

/**
 * A field's text kept in step with the stored one. A change from elsewhere shows at once; where
 * this field was typed into meanwhile, both changes are kept and the result is saved.
 */
function useSyncedText(
  stored: string,
  key: "title" | "body",
  field: RefObject<HTMLInputElement | HTMLTextAreaElement | null>,
  buffer: RefObject<PatchBuffer | null>,
): [string, (value: string) => void] {
  const [text, setText] = useState(stored);
  const base = useRef(stored);
  const local = useRef(stored);
  const caret = useRef<[number, number] | null>(null);
  useLayoutEffect(() => {
    const was = base.current;
    base.current = stored;
    const mine = local.current;
    if (stored === mine) return;
    // The store's rewrite of a renamed item's links may change several places: each goes in.
    const merged = relinkedLinks(was, stored)?.size ? mergeStoredBody(was, mine, stored) : mergeEdits(was, mine, stored);
    const el = field.current;
    if (el && document.activeElement === el) {
      caret.current = [caretAfter(mine, merged, el.selectionStart ?? 0), caretAfter(mine, merged, el.selectionEnd ?? 0)];
    }
    local.current = merged;
    setText(merged);
    if (merged !== stored) buffer.current?.add({ [key]: merged });
  }, [stored, key, field, buffer]);
  useLayoutEffect(() => {
    const at = caret.current;
    caret.current = null;
    if (at && field.current && document.activeElement === field.current) field.current.setSelectionRange(at[0], at[1]);
  }, [text, field]);
  const type = (value: string) => {
    local.current = value;
    setText(value);
    buffer.current?.add({ [key]: value });
  };
  return [text, type];
}

export function StickyCard({ item, mode = "board", autofocus, onPatch, onRemove, onPopOut, onClose, className }: StickyCardProps) {
  const data = readSticky(item.data);
  const [picking, setPicking] = useState(false);
  const titleRef = useRef<HTMLInputElement>(null);
  const bodyRef = useRef<HTMLTextAreaElement>(null);
  const buffer = useRef<PatchBuffer | null>(null);
  if (!buffer.current) buffer.current = new PatchBuffer(onPatch);
  buffer.current.setSender(onPatch);
  const [title, typeTitle] = useSyncedText(item.title, "title", titleRef, buffer);
  const [body, typeBody] = useSyncedText(item.body, "body", bodyRef, buffer);
  useEffect(() => () => buffer.current?.flush(), []);
  useEffect(() => {
    if (autofocus) titleRef.current?.focus();
  }, [autofocus]);
  useLayoutEffect(() => {
    const el = bodyRef.current;
    if (mode !== "board" || !el) return;
    el.style.height = "auto";
    el.style.height = `${el.scrollHeight}px`;
  }, [body, mode, data.collapsed]);

  const patchData = (change: Record<string, unknown>) => onPatch({ data: change });
  const name = stickyName({ title, body });
  const peek = data.collapsed && title.trim() === "" ? firstBodyLine(body) : "";
  const style = mode === "board" ? { transform: `rotate(${stickyLean(item.id)}deg)` } : undefined;

  return (
    <article
      className={`sticky-card mode-${mode}${data.collapsed ? " collapsed" : ""}${className ? ` ${className}` : ""}`}
      data-color={data.color}
      data-id={item.id}
      aria-label={name}
      style={style}
    >
      <div className="sticky-head">
        <input
          ref={titleRef}
          className="sticky-title"
          dir="auto"
          value={title}
          maxLength={80}
          placeholder="Untitled"
          aria-label="Title"
          onChange={(e) => typeTitle(e.target.value)}
          onBlur={() => buffer.current?.flush()}
        />
        <div className="sticky-tools">
          <button type="button" className="sticky-tool" aria-label={data.collapsed ? "Expand" : "Collapse"} title={data.collapsed ? "Expand" : "Collapse"} onClick={() => patchData({ collapsed: !data.collapsed })}>
            {data.collapsed ? <CaretDown size={14} /> : <CaretUp size={14} />}
          </button>
          <button type="button" className="sticky-tool" aria-label="Colour" title="Colour" aria-expanded={picking} onClick={() => setPicking(!picking)}>
            <Palette size={14} />
          </button>
          <button type="button" className="sticky-tool" aria-label={item.pinned ? "Unpin" : "Pin"} title={item.pinned ? "Unpin" : "Pin"} aria-pressed={item.pinned} onClick={() => onPatch({ pinned: !item.pinned })}>
            <PushPin size={14} weight={item.pinned ? "fill" : "regular"} />
          </button>
          {mode === "board" && onPopOut && (
            <button type="button" className="sticky-tool" aria-label="Open in its own window" title="Open in its own window" onClick={onPopOut}>
              <ArrowSquareOut size={14} />
            </button>
          )}
          <button type="button" className="sticky-tool" aria-label="Move to the bin" title="Move to the bin" onClick={onRemove}>
            <Trash size={14} />
          </button>
          {mode === "window" && onClose && (
            <button type="button" className="sticky-tool" aria-label="Close" title="Close" onClick={onClose}>
              <X size={14} />
            </button>
          )}
        </div>
      </div>
      {picking && (
        <div className="sticky-swatches" role="radiogroup" aria-label="Colour">
          {STICKY_COLORS.map((c) => (
            <button
              key={c}
              type="button"
              role="radio"
              aria-checked={c === data.color}
              aria-label={STICKY_COLOR_NAMES[c]}
              title={STICKY_COLOR_NAMES[c]}
              className="sticky-swatch"
              data-color={c}
              onClick={() => {
                patchData({ color: c });
                setPicking(false);
              }}
            />
          ))}
        </div>
      )}
      {data.collapsed ? (
        peek && <p className="sticky-peek">{peek}</p>
      ) : (
        <>
          <textarea
            ref={bodyRef}
            className="sticky-body"
            dir="auto"
            value={body}
            placeholder="Jot something down"
            aria-label="Note"
            rows={mode === "board" ? 3 : undefined}
            onChange={(e) => typeBody(e.target.value)}
            onBlur={() => buffer.current?.flush()}
          />
          <div className="sticky-foot">
            {item.pinned && <span className="sticky-pinned">Pinned</span>}
            <span className="sticky-age">{shortAge(item.updatedAt)}</span>
          </div>
        </>
      )}
    </article>
  );
}

export function focusStickyField(id: string, field: "title" | "body"): void {
  const card = document.querySelector(`.sticky-card[data-id="${CSS.escape(id)}"]`);
  card?.querySelector<HTMLElement>(field === "title" ? ".sticky-title" : ".sticky-body")?.focus();
}
