// The planning canvas as data: reading a stored canvas, and the board
// operations, each giving a new canvas.

export type CardKind = "text" | "note" | "steps" | "plan";

export interface CanvasCard {
  id: string;
  kind: CardKind;
  title: string;
  text: string;
  x: number;
  y: number;
  width: number;
  height?: number;
  noteId?: string;
}

export interface Wire {
  id: string;
  from: string;
  to: string;
  label: string;
}

export interface Canvas {
  version: 1;
  nodes: CanvasCard[];
  edges: Wire[];
}

export const CARD_KIND_LABELS: Record<CardKind, string> = {
  text: "Note",
  note: "Linked note",
  steps: "Steps",
  plan: "Plan",
};

export const WIDTH_MIN = 240;
export const WIDTH_MAX = 1000;
export const WIDTH_DEFAULT = 300;
export const HEIGHT_MIN = 200;
export const HEIGHT_MAX = 1600;
/** The height counted for a card that is as tall as its content. */
export const HEIGHT_AUTO = 360;

export const NEWER_VERSION = "This canvas was made by a newer version of Vesk. Update Vesk to edit it.";
export const UNREADABLE = "This canvas could not be opened.";

export function emptyCanvas(): Canvas {
  return { version: 1, nodes: [], edges: [] };
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const text = (v: unknown) => (typeof v === "string" ? v : "");
const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

function readCard(raw: Record<string, unknown>): CanvasCard {
  const kind = (["text", "note", "steps", "plan"] as const).find((k) => k === raw.kind) ?? "text";
  const card: CanvasCard = {
    id: raw.id as string,
    kind,
    title: text(raw.title),
    text: text(raw.text),
    x: finite(raw.x) ? Math.max(0, raw.x) : 0,
    y: finite(raw.y) ? Math.max(0, raw.y) : 0,
    width: finite(raw.width) ? clamp(raw.width, WIDTH_MIN, WIDTH_MAX) : WIDTH_DEFAULT,
  };
  if (finite(raw.height)) card.height = clamp(raw.height, HEIGHT_MIN, HEIGHT_MAX);
  if (typeof raw.noteId === "string") card.noteId = raw.noteId;
  return card;
}

/** A wire is taken only between two different cards, once per id and once per pair of ends. */
export function wireAllowed(canvas: Pick<Canvas, "nodes" | "edges">, wire: Pick<Wire, "id" | "from" | "to">): boolean {
  if (typeof wire.id !== "string" || typeof wire.from !== "string" || typeof wire.to !== "string") return false;
  if (wire.from === wire.to) return false;
  const ids = new Set(canvas.nodes.map((n) => n.id));
  if (!ids.has(wire.from) || !ids.has(wire.to)) return false;
  return !canvas.edges.some((e) => e.id === wire.id || (e.from === wire.from && e.to === wire.to));
}

export type ReadResult = { ok: true; canvas: Canvas } | { ok: false; error: string };

export function readCanvas(raw: unknown): ReadResult {
  if (raw === undefined || raw === null) return { ok: true, canvas: emptyCanvas() };
  if (!isRecord(raw)) return { ok: false, error: UNREADABLE };
  if (raw.version !== undefined && raw.version !== 1) return { ok: false, error: NEWER_VERSION };
  const nodesRaw = raw.nodes ?? [];
  const edgesRaw = raw.edges ?? [];
  if (!Array.isArray(nodesRaw) || !Array.isArray(edgesRaw)) return { ok: false, error: UNREADABLE };
  const canvas = emptyCanvas();
  const seen = new Set<string>();
  for (const n of nodesRaw) {
    if (!isRecord(n) || typeof n.id !== "string" || seen.has(n.id)) continue;
    seen.add(n.id);
    canvas.nodes.push(readCard(n));
  }
  for (const e of edgesRaw) {
    if (!isRecord(e)) continue;
    const wire: Wire = { id: e.id as string, from: text(e.from), to: text(e.to), label: text(e.label) };
    if (wireAllowed(canvas, wire)) canvas.edges.push(wire);
  }
  return { ok: true, canvas };
}

function mapCard(canvas: Canvas, id: string, change: (card: CanvasCard) => CanvasCard): Canvas {
  let changed = false;
  const nodes = canvas.nodes.map((n) => {
    if (n.id !== id) return n;
    const next = change(n);
    if (next !== n) changed = true;
    return next;
  });
  return changed ? { ...canvas, nodes } : canvas;
}

export function moveCard(canvas: Canvas, id: string, x: number, y: number): Canvas {
  if (!finite(x) || !finite(y)) return canvas;
  return mapCard(canvas, id, (n) => ({ ...n, x: Math.max(0, x), y: Math.max(0, y) }));
}

export function resizeCard(canvas: Canvas, id: string, width: number, height?: number): Canvas {
  if (!finite(width) || (height !== undefined && !finite(height))) return canvas;
  return mapCard(canvas, id, (n) => {
    const next: CanvasCard = { ...n, width: clamp(width, WIDTH_MIN, WIDTH_MAX) };
    if (height !== undefined) next.height = clamp(height, HEIGHT_MIN, HEIGHT_MAX);
    return next;
  });
}

export function updateCard(canvas: Canvas, id: string, patch: Partial<Pick<CanvasCard, "title" | "text">>): Canvas {
  return mapCard(canvas, id, (n) => ({ ...n, ...patch }));
}

export function addCard(canvas: Canvas, card: CanvasCard): Canvas {
  if (canvas.nodes.some((n) => n.id === card.id)) return canvas;
  return { ...canvas, nodes: [...canvas.nodes, card] };
}

export function removeCard(canvas: Canvas, id: string): Canvas {
  return {
    ...canvas,
    nodes: canvas.nodes.filter((n) => n.id !== id),
    edges: canvas.edges.filter((e) => e.from !== id && e.to !== id),
  };
}

export function addWire(canvas: Canvas, wire: Wire): Canvas {
  return wireAllowed(canvas, wire) ? { ...canvas, edges: [...canvas.edges, wire] } : canvas;
}

export function removeWire(canvas: Canvas, id: string): Canvas {
  return { ...canvas, edges: canvas.edges.filter((e) => e.id !== id) };
}

export function labelWire(canvas: Canvas, id: string, label: string): Canvas {
  return { ...canvas, edges: canvas.edges.map((e) => (e.id === id ? { ...e, label } : e)) };
}

export const ARRANGE_MARGIN = 48;
const ARRANGE_GAP = 70;

/** Cards in a grid (or one column), in list order; a card without height counts 360. */
export function arrange(canvas: Canvas, layout: "grid" | "column"): Canvas {
  const count = canvas.nodes.length;
  if (count === 0) return canvas;
  const columns = layout === "column" ? 1 : Math.max(1, Math.ceil(Math.sqrt(count)));
  const cellW = Math.max(WIDTH_DEFAULT, ...canvas.nodes.map((n) => n.width)) + ARRANGE_GAP;
  const cellH = Math.max(HEIGHT_AUTO, ...canvas.nodes.map((n) => n.height ?? HEIGHT_AUTO)) + ARRANGE_GAP;
  return {
    ...canvas,
    nodes: canvas.nodes.map((n, i) => ({
      ...n,
      x: ARRANGE_MARGIN + (i % columns) * cellW,
      y: ARRANGE_MARGIN + Math.floor(i / columns) * cellH,
    })),
  };
}

export const SNAP = 24;

/** Where a dragged card lands: the pointer's movement in board units, snapped when asked. */
export function dragPosition(start: number, moved: number, zoom: number, snap: boolean): number {
  const at = start + moved / zoom;
  return Math.max(0, snap ? Math.round(at / SNAP) * SNAP : at);
}

export function boardSize(nodes: CanvasCard[]): { width: number; height: number } {
  let right = 0;
  let bottom = 0;
  for (const n of nodes) {
    right = Math.max(right, n.x + n.width);
    bottom = Math.max(bottom, n.y + (n.height ?? HEIGHT_AUTO));
  }
  return { width: Math.max(2200, right + 280), height: Math.max(1400, bottom + 260) };
}

export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 1.6;

export function stepZoom(zoom: number, by: number): number {
  return clamp(Math.round((zoom + by) * 10) / 10, ZOOM_MIN, ZOOM_MAX);
}

/** Zoom and scroll that show every card, 35 pixels in from the view's corner. */
export function fitView(
  nodes: CanvasCard[], view: { width: number; height: number }, shownHeight: (card: CanvasCard) => number | undefined,
): { zoom: number; left: number; top: number } | null {
  if (nodes.length === 0) return null;
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const n of nodes) {
    const h = n.height ?? shownHeight(n) ?? HEIGHT_AUTO;
    x0 = Math.min(x0, n.x);
    y0 = Math.min(y0, n.y);
    x1 = Math.max(x1, n.x + n.width);
    y1 = Math.max(y1, n.y + h);
  }
  const zoom = clamp(Math.min((view.width - 70) / (x1 - x0), (view.height - 70) / (y1 - y0)), ZOOM_MIN, ZOOM_MAX);
  return { zoom, left: Math.max(0, x0 * zoom - 35), top: Math.max(0, y0 * zoom - 35) };
}

export const NEW_CARD_MARGIN = 48;
const NEW_CARD_STEP = 28;

/** Where a new card goes: near the visible corner, each next one a little further in. */
export function newCardPlace(visibleLeft: number, visibleTop: number, count: number): { x: number; y: number } {
  const shift = NEW_CARD_MARGIN + NEW_CARD_STEP * (count % 5);
  return { x: Math.round(visibleLeft + shift), y: Math.round(visibleTop + shift) };
}

export const STEPS_TEXT = "- [ ] First step\n- [ ] Next step";
export const PLAN_TEXT = "1. Outline the idea\n2. Explore the details\n3. Decide the next action";

/** The title a new card of the kind starts with. */
export function defaultCardTitle(kind: CardKind): string {
  return kind === "plan" ? "Plan" : kind === "steps" ? "Steps" : "Note card";
}

export function newCard(id: string, kind: CardKind, place: { x: number; y: number }, note?: { id: string; title: string }): CanvasCard {
  const card: CanvasCard = {
    id,
    kind,
    title: note ? note.title : defaultCardTitle(kind),
    text: kind === "steps" ? STEPS_TEXT : kind === "plan" ? PLAN_TEXT : "",
    x: place.x,
    y: place.y,
    width: WIDTH_DEFAULT,
  };
  if (note) card.noteId = note.id;
  return card;
}

export const WIRE_DROP = 28;

export interface WireShape {
  path: string;
  head: string;
  labelX: number;
  labelY: number;
}

/** A wire from the source's right edge to the target's left edge, 28 pixels below their tops. */
export function wireShape(from: CanvasCard, to: CanvasCard): WireShape {
  const sx = from.x + from.width;
  const sy = from.y + WIRE_DROP;
  const ex = to.x;
  const ey = to.y + WIRE_DROP;
  const dx = Math.max(70, Math.abs(ex - sx) / 2);
  const c1x = sx + dx;
  const c2x = ex - dx;
  const midX = (sx + 3 * c1x + 3 * c2x + ex) / 8;
  const midY = (sy + 3 * sy + 3 * ey + ey) / 8;
  return {
    path: `M ${sx} ${sy} C ${c1x} ${sy}, ${c2x} ${ey}, ${ex} ${ey}`,
    head: `M ${ex - 9} ${ey - 5} L ${ex} ${ey} L ${ex - 9} ${ey + 5}`,
    labelX: midX,
    labelY: midY - 9,
  };
}

export const UNDO_KEEP = 50;

export interface History {
  undo: Canvas[];
  redo: Canvas[];
}

/** Records the canvas before a change; the redo branch is dropped. */
export function recordChange(history: History, previous: Canvas, next: Canvas): History {
  if (previous === next) return history;
  return { undo: [...history.undo, previous].slice(-UNDO_KEEP), redo: [] };
}

export function undoStep(history: History, current: Canvas): { history: History; canvas: Canvas } | null {
  const canvas = history.undo[history.undo.length - 1];
  if (!canvas) return null;
  return { canvas, history: { undo: history.undo.slice(0, -1), redo: [...history.redo, current] } };
}

export function redoStep(history: History, current: Canvas): { history: History; canvas: Canvas } | null {
  const canvas = history.redo[history.redo.length - 1];
  if (!canvas) return null;
  return { canvas, history: { undo: [...history.undo, current].slice(-UNDO_KEEP), redo: history.redo.slice(0, -1) } };
}
