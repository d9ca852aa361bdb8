// One card on the board: its handle, its content (written or shown), its footer.
import { type KeyboardEvent, type PointerEvent, useEffect, useRef } from "react";
import { kindGlyph } from "../../../markdown/kindGlyphs";
import { MarkdownView } from "../../../markdown/MarkdownView";
import { isLive } from "../../../markdown/wikiLinks";
import type { Item } from "../../../store/types";
import { RichWriter } from "../RichWriter";
import { CARD_KIND_LABELS, type CanvasCard, defaultCardTitle } from "./canvasModel";

const WIDTHS = [240, 300, 420, 560];
const GLYPH: Record<CanvasCard["kind"], string> = { text: "note", note: "note", steps: "project", plan: "subscription" };

export interface CardHandlers {
  onSelect(): void;
  onEdit(editing: boolean): void;
  onRemove(): void;
  onTitle(title: string): void;
  onText(text: string, typing: boolean): void;
  onWidth(width: number): void;
  onConnect(): void;
  onConnectHere(): void;
  onOpenNote(): void;
  onHandleDown(e: PointerEvent<HTMLButtonElement>, what: "move" | "resize"): void;
  onHandleKey(e: KeyboardEvent<HTMLButtonElement>, what: "move" | "resize"): void;
}

export interface CardViewProps {
  card: CanvasCard;
  noteId: string;
  items: readonly Item[];
  selected: boolean;
  editing: boolean;
  connecting: "from" | "to" | null;
  measure(id: string, el: HTMLElement | null): void;
  on: CardHandlers;
}

export function CanvasCardView({ card, noteId, items, selected, editing, connecting, measure, on }: CardViewProps) {
  const titleRef = useRef<HTMLInputElement>(null);
  const linked = card.kind === "note" && card.noteId ? items.find((it) => it.id === card.noteId) : undefined;
  const available = linked && isLive(linked) ? linked : null;
  const title = (card.kind === "note" && available ? available.title.trim() : "") || card.title;
  const name = title.trim() || "card";

  useEffect(() => {
    if (!editing) return;
    const input = titleRef.current;
    input?.focus();
    // A title still at its default is selected, so typing replaces it.
    if (input && input.value === defaultCardTitle(card.kind)) input.select();
  }, [editing]);

  const widths = [...new Set([...WIDTHS, card.width])].sort((a, b) => a - b);

  return (
    <div
      ref={(el) => measure(card.id, el)}
      className={`canvas-card kind-${card.kind}${selected ? " selected" : ""}${editing ? " editing" : ""}`}
      style={{ left: card.x, top: card.y, width: card.width, height: card.height }}
      data-card={card.id}
      onPointerDown={on.onSelect}
    >
      <header className="card-head">
        <button
          type="button"
          className="card-handle"
          aria-label={`Move ${name}. Arrow keys move by 10 pixels; Shift moves by 40.`}
          title="Drag to move"
          onPointerDown={(e) => on.onHandleDown(e, "move")}
          onKeyDown={(e) => on.onHandleKey(e, "move")}
        >
          <span aria-hidden="true">⠿</span>
        </button>
        <span className="card-kind">
          <span aria-hidden="true" dangerouslySetInnerHTML={{ __html: kindGlyph(GLYPH[card.kind], 13) }} />
          {CARD_KIND_LABELS[card.kind]}
        </span>
        <span className="toolbar-gap" />
        {card.kind !== "note" && (
          <button type="button" className="card-tool" onClick={() => on.onEdit(!editing)}>
            {editing ? "Finish editing card" : "Edit card"}
          </button>
        )}
        <button type="button" className="card-tool" aria-label={`Remove ${name} from canvas`} title="Remove" onClick={on.onRemove}>
          ×
        </button>
      </header>

      <div className="card-body">
        {editing ? (
          <>
            <input
              ref={titleRef}
              className="card-title-input"
              dir="auto"
              aria-label="Card title"
              value={card.title}
              onChange={(e) => on.onTitle(e.target.value)}
            />
            <RichWriter
              value={card.text}
              label="Card content"
              placeholder="Write, use / for tools, or select words to link a note."
              itemId={noteId}
              onChange={(text) => on.onText(text, true)}
              onEscape={() => titleRef.current?.focus()}
            />
            <button type="button" className="quiet-button" onClick={() => on.onEdit(false)}>Done</button>
          </>
        ) : (
          <>
            <h4 className="card-title" dir="auto">{title || "Untitled"}</h4>
            {card.kind === "note" ? (
              available ? (
                <>
                  <MarkdownView source={available.body} className="card-prose" />
                  <button type="button" className="quiet-button" onClick={on.onOpenNote}>Open note</button>
                </>
              ) : (
                <p className="quiet-text">This linked note is unavailable.</p>
              )
            ) : card.text.trim() === "" ? (
              <p className="quiet-text">Start writing</p>
            ) : (
              <MarkdownView source={card.text} className="card-prose" onToggle={(next) => on.onText(next, false)} />
            )}
          </>
        )}
      </div>

      <footer className="card-foot">
        {connecting === "to" ? (
          <button type="button" className="accent-button small" onClick={on.onConnectHere}>Connect here</button>
        ) : (
          <button type="button" className="quiet-button" aria-pressed={connecting === "from"} onClick={on.onConnect}>Connect</button>
        )}
        <label className="card-width">
          Width{" "}
          <select value={card.width} onChange={(e) => on.onWidth(Number(e.target.value))}>
            {widths.map((w) => <option key={w} value={w}>{w}</option>)}
          </select>
        </label>
        <button
          type="button"
          className="card-resize"
          title="Drag to resize"
          aria-label={`Resize ${name}. Arrow keys change width and height; Shift changes by 40 pixels.`}
          onPointerDown={(e) => on.onHandleDown(e, "resize")}
          onKeyDown={(e) => on.onHandleKey(e, "resize")}
        />
      </footer>
    </div>
  );
}
