// One sticky note: the board's card and the floating window's whole page.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { ArrowSquareOut, CaretDown, CaretUp, Palette, PushPin, Trash, X } from "@phosphor-icons/react";
import { shortAge } from "../../format/time";
import { STICKY_COLORS } from "../../shell/actions";
import type { Item, ItemInput } from "../../store/types";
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

export function StickyCard({ item, mode = "board", autofocus, onPatch, onRemove, onPopOut, onClose, className }: StickyCardProps) {
  const data = readSticky(item.data);
  const [title, setTitle] = useState(item.title);
  const [body, setBody] = useState(item.body);
  const [picking, setPicking] = useState(false);
  const titleRef = useRef<HTMLInputElement>(null);
  const bodyRef = useRef<HTMLTextAreaElement>(null);
  const buffer = useRef<PatchBuffer | null>(null);
  if (!buffer.current) buffer.current = new PatchBuffer(onPatch);
  buffer.current.setSender(onPatch);

  // A reload never overwrites the field being typed in.
  useEffect(() => {
    if (document.activeElement !== titleRef.current) setTitle(item.title);
  }, [item.title]);
  useEffect(() => {
    if (document.activeElement !== bodyRef.current) setBody(item.body);
  }, [item.body]);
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
          value={title}
          maxLength={80}
          placeholder="Untitled"
          aria-label="Title"
          onChange={(e) => {
            setTitle(e.target.value);
            buffer.current?.add({ title: e.target.value });
          }}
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
            value={body}
            placeholder="Jot something down"
            aria-label="Note"
            rows={mode === "board" ? 3 : undefined}
            onChange={(e) => {
              setBody(e.target.value);
              buffer.current?.add({ body: e.target.value });
            }}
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
