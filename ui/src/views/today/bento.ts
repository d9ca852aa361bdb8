// Packing the bento tiles into rows of a 12-, 6- or 1-column grid.
import type { WidgetId } from "../../look/vocabulary";

export interface TileSpec {
  id: WidgetId;
  span: number;
  min: number;
  grow: number;
}

export const BENTO_TILES: TileSpec[] = [
  { id: "clock", span: 5, min: 4, grow: 1 },
  { id: "capture", span: 7, min: 4, grow: 2 },
  { id: "rail", span: 8, min: 6, grow: 2 },
  { id: "lockbox", span: 4, min: 3, grow: 1 },
  { id: "stations", span: 5, min: 4, grow: 2 },
  { id: "due", span: 4, min: 3, grow: 1 },
  { id: "stats", span: 3, min: 3, grow: 1 },
  { id: "notes", span: 7, min: 4, grow: 2 },
  { id: "pinned", span: 5, min: 4, grow: 1 },
];

export const BENTO_GAP = 14;

export function bentoColumns(width: number): number {
  if (width >= 880) return 12;
  if (width >= 520) return 6;
  return 1;
}

export function tileSize(span: number, columns: number, width: number): "s" | "m" | "l" | "xl" {
  const column = (width - BENTO_GAP * (columns - 1)) / columns;
  const px = span * column + (span - 1) * BENTO_GAP;
  if (px < 290) return "s";
  if (px < 470) return "m";
  if (px < 690) return "l";
  return "xl";
}

export interface Placed {
  id: WidgetId;
  span: number;
}

export function packBento(enabled: (id: WidgetId) => boolean, columns: number): Placed[][] {
  const tiles = BENTO_TILES.filter((t) => enabled(t.id));
  if (columns <= 1) return tiles.map((t) => [{ id: t.id, span: 1 }]);
  const scale = (n: number) => Math.min(columns, Math.max(1, Math.round((n * columns) / 12)));
  const left = tiles.map((t) => ({ ...t, span: scale(t.span), min: scale(t.min) }));
  const rows: Placed[][] = [];
  while (left.length > 0) {
    const row: (Placed & { grow: number })[] = [];
    let free = columns;
    for (;;) {
      const at = left.findIndex((t) => t.min <= free);
      if (at >= 0) {
        const [t] = left.splice(at, 1);
        const span = Math.min(t.span, free);
        row.push({ id: t.id, span, grow: t.grow });
        free -= span;
        if (free === 0) break;
      } else if (row.length === 0) {
        const [t] = left.splice(0, 1);
        row.push({ id: t.id, span: columns, grow: t.grow });
        free = 0;
        break;
      } else break;
    }
    const byGrow = row.map((t, i) => ({ t, i })).sort((a, b) => b.t.grow - a.t.grow || a.i - b.i);
    for (let k = 0; free > 0; k = (k + 1) % byGrow.length, free -= 1) byGrow[k].t.span += 1;
    rows.push(row.map(({ id, span }) => ({ id, span })));
  }
  return rows;
}
