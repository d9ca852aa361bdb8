// A note's planning canvas: cards placed freely on a board, joined by wires.
import { type KeyboardEvent as ReactKeyboardEvent, type PointerEvent, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { historyStep } from "../../../keys/textUndo";
import { isLive } from "../../../markdown/wikiLinks";
import { useStore } from "../../../store/store";
import type { Item } from "../../../store/types";
import {
  addCard, addWire, arrange, boardSize, type Canvas, type CanvasCard, type CardKind, dragPosition, emptyCanvas,
  fitView, labelWire, moveCard, newCard, newCardPlace, readCanvas, removeCard, removeWire, resizeCard, stepZoom,
  updateCard, wireShape,
} from "./canvasModel";
import { CanvasCardView } from "./CanvasCardView";
import { useCanvasState } from "./useCanvasState";
import "./canvas.css";

const BOARD_LABEL = "Planning board. Scroll to pan. Drag a card by its handle; use arrow keys on the handle to move it.";
const PAN_SKIP = ".canvas-card, .canvas-wire, button, input, textarea, a, select, label";

function typingTarget(el: Element | null): boolean {
  if (!(el instanceof HTMLElement)) return false;
  return ["INPUT", "TEXTAREA", "SELECT"].includes(el.tagName) || el.isContentEditable;
}

export function NoteCanvas({ note }: { note: Item }) {
  // Read once per note: the canvas on screen is the one being edited.
  const [read] = useState(() => readCanvas(note.data?.canvas));
  if (!read.ok) return <p className="canvas-alert" role="alert">{read.error}</p>;
  return <CanvasBoard note={note} initial={read.canvas} />;
}

function CanvasBoard({ note, initial }: { note: Item; initial: Canvas }) {
  const st = useCanvasState(note.id, initial);
  const { canvas } = st;
  const items = useStore((s) => s.items);
  const [zoom, setZoom] = useState(1);
  const [selected, setSelected] = useState<string | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [connectFrom, setConnectFrom] = useState<string | null>(null);
  const [selectedWire, setSelectedWire] = useState<string | null>(null);
  const [cutting, setCutting] = useState(false);
  const [snap, setSnap] = useState(false);
  const [picker, setPicker] = useState(false);
  const viewRef = useRef<HTMLDivElement>(null);
  const shown = useRef(new Map<string, HTMLElement>());
  const pendingScroll = useRef<{ left: number; top: number } | null>(null);

  const byId = useMemo(() => new Map(canvas.nodes.map((n) => [n.id, n])), [canvas]);
  const size = boardSize(canvas.nodes);
  const shownHeight = (card: CanvasCard) => shown.current.get(card.id)?.offsetHeight;
  const notes = useMemo(() => items.filter((it) => it.kind === "note" && isLive(it) && it.id !== note.id), [items, note.id]);

  useLayoutEffect(() => {
    const view = viewRef.current;
    if (!view || !pendingScroll.current) return;
    view.scrollLeft = pendingScroll.current.left;
    view.scrollTop = pendingScroll.current.top;
    pendingScroll.current = null;
  });

  const clearSelection = () => {
    setSelected(null);
    setEditing(null);
    setConnectFrom(null);
  };

  const undo = () => st.undo() && clearSelection();
  const redo = () => st.redo() && clearSelection();

  const zoomTo = (next: number) => {
    const view = viewRef.current;
    if (view) {
      // Keep the board point at the middle of the view where it is.
      const cx = (view.scrollLeft + view.clientWidth / 2) / zoom;
      const cy = (view.scrollTop + view.clientHeight / 2) / zoom;
      pendingScroll.current = { left: Math.max(0, cx * next - view.clientWidth / 2), top: Math.max(0, cy * next - view.clientHeight / 2) };
    }
    setZoom(next);
  };

  const fit = (nodes = canvas.nodes) => {
    const view = viewRef.current;
    if (!view) return;
    const f = fitView(nodes, { width: view.clientWidth, height: view.clientHeight }, shownHeight);
    if (!f) return;
    pendingScroll.current = { left: f.left, top: f.top };
    setZoom(f.zoom);
  };

  const add = (kind: CardKind, linked?: Item) => {
    const view = viewRef.current;
    const place = newCardPlace((view?.scrollLeft ?? 0) / zoom, (view?.scrollTop ?? 0) / zoom, canvas.nodes.length);
    const card = newCard(crypto.randomUUID(), kind, place, linked ? { id: linked.id, title: linked.title } : undefined);
    st.commit((c) => addCard(c, card));
    setSelected(card.id);
    setEditing(kind === "note" ? null : card.id);
    setPicker(false);
  };

  const removeAsk = async (card: CanvasCard) => {
    const yes = await useStore.getState().confirm({
      title: "Remove this card?",
      body: "The card and its connections leave this canvas. Linked notes stay in your notebook.",
      confirm: "Remove card",
      danger: true,
    });
    if (!yes) return;
    st.commit((c) => removeCard(c, card.id));
    if (selected === card.id) setSelected(null);
    if (editing === card.id) setEditing(null);
  };

  const clearAsk = async () => {
    const yes = await useStore.getState().confirm({
      title: "Clear this canvas?",
      body: "Remove every card and wire from this canvas. The note's written body and linked notes stay in your notebook. Undo can restore the canvas while it is open.",
      confirm: "Clear canvas",
      danger: true,
    });
    if (!yes) return;
    st.commit(emptyCanvas());
    clearSelection();
  };

  // Window keys: undo and redo outside text fields, Escape, and Delete for the chosen wire.
  const keys = useRef<(e: KeyboardEvent) => void>(() => {});
  keys.current = (e) => {
    const focus = document.activeElement;
    const step = historyStep(e);
    if (step) {
      if (typingTarget(focus) || (focus instanceof HTMLElement && focus.closest('[role="listbox"]'))) return;
      e.preventDefault();
      if (step === "redo") redo();
      else undo();
      return;
    }
    if (e.key === "Escape" && !e.defaultPrevented) {
      setConnectFrom(null);
      setCutting(false);
      setSelectedWire(null);
      return;
    }
    if ((e.key === "Delete" || e.key === "Backspace") && selectedWire && !typingTarget(focus)) {
      e.preventDefault();
      st.commit((c) => removeWire(c, selectedWire));
      setSelectedWire(null);
    }
  };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => keys.current(e);
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // Dragging a card by its handle, or its size by the corner.
  const drag = useRef<{ id: string; what: "move" | "resize"; px: number; py: number; x: number; y: number; before: Canvas } | null>(null);
  const onHandleDown = (card: CanvasCard) => (e: PointerEvent<HTMLButtonElement>, what: "move" | "resize") => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    e.currentTarget.setPointerCapture?.(e.pointerId);
    const startH = card.height ?? shownHeight(card) ?? 360;
    drag.current = {
      id: card.id, what, px: e.clientX, py: e.clientY,
      x: what === "move" ? card.x : card.width, y: what === "move" ? card.y : startH, before: st.canvas,
    };
    setSelected(card.id);
    const move = (ev: globalThis.PointerEvent) => {
      const d = drag.current;
      if (!d) return;
      const a = dragPosition(d.x, ev.clientX - d.px, zoom, snap);
      const b = dragPosition(d.y, ev.clientY - d.py, zoom, snap);
      st.preview(d.what === "move" ? moveCard(d.before, d.id, a, b) : resizeCard(d.before, d.id, a, b));
    };
    const up = () => {
      const d = drag.current;
      drag.current = null;
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      window.removeEventListener("pointercancel", up);
      if (d) st.finish(d.before);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    window.addEventListener("pointercancel", up);
  };

  const onHandleKey = (card: CanvasCard) => (e: ReactKeyboardEvent<HTMLButtonElement>, what: "move" | "resize") => {
    const step = e.shiftKey ? 40 : 10;
    const dx = e.key === "ArrowLeft" ? -step : e.key === "ArrowRight" ? step : 0;
    const dy = e.key === "ArrowUp" ? -step : e.key === "ArrowDown" ? step : 0;
    if (!dx && !dy) return;
    e.preventDefault();
    if (what === "move") st.commit((c) => moveCard(c, card.id, card.x + dx, card.y + dy));
    else st.commit((c) => resizeCard(c, card.id, card.width + dx, (card.height ?? shownHeight(card) ?? 360) + dy));
  };

  // Pressing on empty board pans it.
  const onBoardDown = (e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0 || (e.target as HTMLElement).closest(PAN_SKIP)) return;
    const view = viewRef.current;
    if (!view) return;
    setSelected(null);
    const start = { x: e.clientX, y: e.clientY, left: view.scrollLeft, top: view.scrollTop };
    const move = (ev: globalThis.PointerEvent) => {
      view.scrollLeft = start.left - (ev.clientX - start.x);
      view.scrollTop = start.top - (ev.clientY - start.y);
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };

  const wireName = (from: CanvasCard, to: CanvasCard, label: string) =>
    `${cutting ? "Delete" : "Select"} connection from ${from.title.trim() || "card"} to ${to.title.trim() || "card"}${label ? `: ${label}` : ""}. Delete key removes it.`;

  const pickWire = (id: string) => {
    if (cutting) st.commit((c) => removeWire(c, id));
    else setSelectedWire(id);
  };

  const saveText = { saved: "Saved", saving: "Saving…", error: "Save failed" }[st.saveState];
  const has = canvas.nodes.length > 0;

  return (
    <div className="note-canvas">
      <div className="canvas-toolbar" role="toolbar" aria-label="Canvas">
        <button type="button" className="quiet-button" onClick={() => add("text")}>Note</button>
        <button type="button" className="quiet-button" onClick={() => add("steps")}>Steps</button>
        <button type="button" className="quiet-button" onClick={() => add("plan")}>Plan</button>
        <button type="button" className="quiet-button" aria-expanded={picker} onClick={() => setPicker(!picker)}>Link a note</button>
        <span className="toolbar-sep" />
        <button type="button" className="icon-button" aria-label="Undo canvas change" title="Undo (Ctrl Z)" disabled={st.history.undo.length === 0} onClick={undo}>↶</button>
        <button type="button" className="icon-button" aria-label="Redo canvas change" title="Redo (Ctrl Shift Z)" disabled={st.history.redo.length === 0} onClick={redo}>↷</button>
        <span className="toolbar-sep" />
        <button type="button" className="icon-button" aria-label="Zoom out" title="Zoom out" onClick={() => zoomTo(stepZoom(zoom, -0.1))}>−</button>
        <button type="button" className="quiet-button zoom-level" aria-label="Reset zoom to 100 percent" title="Reset zoom to 100 percent" onClick={() => zoomTo(1)}>
          {Math.round(zoom * 100)}%
        </button>
        <button type="button" className="icon-button" aria-label="Zoom in" title="Zoom in" onClick={() => zoomTo(stepZoom(zoom, 0.1))}>+</button>
        <button type="button" className="quiet-button" disabled={!has} onClick={() => fit()}>Fit</button>
        <label className="canvas-arrange">
          Arrange{" "}
          <select
            value=""
            onChange={(e) => {
              const layout = e.target.value as "grid" | "column";
              if (!layout) return;
              const next = arrange(canvas, layout);
              st.commit(next);
              fit(next.nodes);
            }}
          >
            <option value="">Choose</option>
            <option value="grid">Grid</option>
            <option value="column">Column</option>
          </select>
        </label>
        <label className="canvas-snap">
          <input type="checkbox" checked={snap} onChange={(e) => setSnap(e.target.checked)} /> Snap
        </label>
        <span className="toolbar-sep" />
        {selectedWire && !cutting && (
          <button
            type="button"
            className="quiet-button danger-text"
            onClick={() => {
              st.commit((c) => removeWire(c, selectedWire));
              setSelectedWire(null);
            }}
          >
            Delete selected wire
          </button>
        )}
        <button type="button" className="quiet-button" disabled={canvas.edges.length === 0} aria-pressed={cutting} onClick={() => setCutting(true)}>Delete wires</button>
        <button type="button" className="quiet-button danger-text" disabled={!has} onClick={() => void clearAsk()}>Clear canvas</button>
        <span className="toolbar-gap" />
        <span className={`canvas-save save-${st.saveState}`} role="status">{saveText}</span>
        {st.saveState === "error" && <button type="button" className="quiet-button" onClick={st.retry}>Retry save</button>}
      </div>

      {picker && (
        <div className="canvas-picker">
          <label>
            Choose a note{" "}
            <select
              value=""
              onChange={(e) => {
                const linked = notes.find((n) => n.id === e.target.value);
                if (linked) add("note", linked);
              }}
            >
              <option value="">Select from your notebook</option>
              {notes.map((n) => <option key={n.id} value={n.id}>{n.title.trim() || "Untitled"}</option>)}
            </select>
          </label>
          <button type="button" className="icon-button" aria-label="Close note picker" title="Close note picker" onClick={() => setPicker(false)}>×</button>
        </div>
      )}

      {connectFrom && (
        <p className="canvas-hint">
          Choose “Connect here” on the next card.{" "}
          <button type="button" className="quiet-button" onClick={() => setConnectFrom(null)}>Cancel</button>
        </p>
      )}
      {cutting && (
        <p className="canvas-hint">
          Click a wire to delete it. Undo restores it.{" "}
          <button type="button" className="quiet-button" onClick={() => setCutting(false)}>Finish</button>
        </p>
      )}

      <div className="canvas-view" ref={viewRef} role="region" aria-label={BOARD_LABEL} onPointerDown={onBoardDown}>
        <div className="canvas-sizer" style={{ width: size.width * zoom, height: size.height * zoom }}>
          <div className="canvas-board" style={{ width: size.width, height: size.height, transform: `scale(${zoom})` }}>
            <svg className="canvas-wires" width={size.width} height={size.height}>
              {canvas.edges.map((w) => {
                const from = byId.get(w.from);
                const to = byId.get(w.to);
                if (!from || !to) return null;
                const shape = wireShape(from, to);
                return (
                  <g
                    key={w.id}
                    className={`canvas-wire${selectedWire === w.id ? " selected" : ""}${cutting ? " cutting" : ""}`}
                    role="button"
                    tabIndex={0}
                    aria-label={wireName(from, to, w.label)}
                    onClick={() => pickWire(w.id)}
                    onKeyDown={(e) => {
                      if (e.key === "Enter" || e.key === " ") {
                        e.preventDefault();
                        pickWire(w.id);
                      }
                    }}
                  >
                    <path className="wire-hit" d={shape.path} />
                    <path className="wire-line" d={shape.path} />
                    <path className="wire-head" d={shape.head} />
                    {w.label && <text x={shape.labelX} y={shape.labelY} textAnchor="middle">{w.label}</text>}
                  </g>
                );
              })}
            </svg>
            {canvas.nodes.map((card) => (
              <CanvasCardView
                key={card.id}
                card={card}
                noteId={note.id}
                items={items}
                selected={selected === card.id}
                editing={editing === card.id}
                connecting={connectFrom === null ? null : connectFrom === card.id ? "from" : "to"}
                measure={(id, el) => {
                  if (el) shown.current.set(id, el);
                  else shown.current.delete(id);
                }}
                on={{
                  onSelect: () => setSelected(card.id),
                  onEdit: (on) => {
                    if (!on) st.flush();
                    setEditing(on ? card.id : null);
                  },
                  onRemove: () => void removeAsk(card),
                  onTitle: (title) => st.commit((c) => updateCard(c, card.id, { title }), { typing: true }),
                  onText: (text, typing) => st.commit((c) => updateCard(c, card.id, { text }), { typing }),
                  onWidth: (width) => st.commit((c) => resizeCard(c, card.id, width, card.height)),
                  onConnect: () => setConnectFrom(connectFrom === card.id ? null : card.id),
                  onConnectHere: () => {
                    if (!connectFrom) return;
                    st.commit((c) => addWire(c, { id: crypto.randomUUID(), from: connectFrom, to: card.id, label: "" }));
                    setConnectFrom(null);
                  },
                  onOpenNote: () => {
                    st.flush();
                    if (card.noteId) useStore.getState().go({ view: "notes", id: card.noteId });
                  },
                  onHandleDown: onHandleDown(card),
                  onHandleKey: onHandleKey(card),
                }}
              />
            ))}
          </div>
        </div>
        {!has && (
          <div className="canvas-empty">
            <h3>Give your idea some room.</h3>
            <p>Add a note card, a few steps, or a plan. Drag them into place and connect what belongs together.</p>
            <button type="button" className="accent-button" onClick={() => add("text")}>Add your first card</button>
          </div>
        )}
      </div>

      <details className="canvas-connections">
        <summary>Connections · {canvas.edges.length}</summary>
        <ul>
          {canvas.edges.map((w) => (
            <li key={w.id}>
              <span className="conn-ends">
                {byId.get(w.from)?.title.trim() || "Card"} → {byId.get(w.to)?.title.trim() || "Card"}
              </span>
              <input
                aria-label="Connection label"
                placeholder="Relationship or order"
                value={w.label}
                onChange={(e) => st.commit((c) => labelWire(c, w.id, e.target.value), { typing: true })}
              />
              <button type="button" className="quiet-button" onClick={() => st.commit((c) => removeWire(c, w.id))}>Remove connection</button>
            </li>
          ))}
        </ul>
      </details>
    </div>
  );
}
