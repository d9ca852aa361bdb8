// What a sticky item's data means, read defensively, and how the board orders and filters notes.
import { hashText } from "../../format/numbers";
import { STICKY_COLORS } from "../../store/actions";
import type { Item } from "../../store/types";

export type StickyColor = (typeof STICKY_COLORS)[number];

export const STICKY_COLOR_NAMES: Record<StickyColor, string> = {
  butter: "Butter", peach: "Peach", rose: "Rose", mint: "Mint",
  sky: "Sky", lilac: "Lilac", sand: "Sand", graphite: "Graphite",
};

export interface StickyData {
  color: StickyColor;
  collapsed: boolean;
  onTop: boolean;
  x?: number;
  y?: number;
  w?: number;
  h?: number;
}

const finite = (v: unknown): number | undefined => (typeof v === "number" && Number.isFinite(v) ? v : undefined);

export function stickyColor(value: unknown): StickyColor {
  return (STICKY_COLORS as readonly unknown[]).includes(value) ? (value as StickyColor) : "butter";
}

export function readSticky(data: Record<string, unknown> | null | undefined): StickyData {
  const d = data ?? {};
  const out: StickyData = { color: stickyColor(d.color), collapsed: d.collapsed === true, onTop: d.onTop !== false };
  for (const key of ["x", "y", "w", "h"] as const) {
    const n = finite(d[key]);
    if (n !== undefined) out[key] = n;
  }
  return out;
}

/** A fixed tilt per note, so the board looks hand-pinned but never shuffles. */
export function stickyLean(id: string): number {
  return ((hashText(id) % 7) - 3) * 0.45;
}

export function firstBodyLine(body: string): string {
  for (const line of body.split("\n")) if (line.trim() !== "") return line.trim();
  return "";
}

export function stickyName(item: Pick<Item, "title" | "body">): string {
  return item.title.trim() || firstBodyLine(item.body) || "Sticky note";
}

export function boardNotes(items: Item[]): Item[] {
  return items
    .filter((it) => it.kind === "sticky" && !it.archived)
    .sort((a, b) => Number(b.pinned) - Number(a.pinned) || b.updatedAt - a.updatedAt);
}

/** The colours in use, in the cycle's order. */
export function colorsInUse(notes: Item[]): StickyColor[] {
  const seen = new Set(notes.map((n) => stickyColor(n.data?.color)));
  return STICKY_COLORS.filter((c) => seen.has(c));
}

export function filterNotes(notes: Item[], pinnedOnly: boolean, color: StickyColor | null): Item[] {
  return notes.filter((n) => (!pinnedOnly || n.pinned) && (!color || stickyColor(n.data?.color) === color));
}
