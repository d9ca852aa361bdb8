// A sticky window's place and size, saved in logical pixels so it reopens in
// the same spot on a scaled display.

export const GEOMETRY_DELAY_MS = 600;

export interface PhysicalGeometry {
  scaleFactor: number;
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface LogicalGeometry {
  x: number;
  y: number;
  w: number;
  h: number;
}

export function readGeometry(value: unknown): PhysicalGeometry | null {
  if (typeof value !== "object" || value === null) return null;
  const g = value as Record<string, unknown>;
  const keys = ["scaleFactor", "x", "y", "width", "height"] as const;
  if (!keys.every((k) => typeof g[k] === "number" && Number.isFinite(g[k]))) return null;
  return g as unknown as PhysicalGeometry;
}

export function toLogical(g: PhysicalGeometry): LogicalGeometry {
  const s = g.scaleFactor > 0 ? g.scaleFactor : 1;
  return { x: Math.round(g.x / s), y: Math.round(g.y / s), w: Math.round(g.width / s), h: Math.round(g.height / s) };
}

/** Each move or resize restarts the wait; one save follows the last. */
export function geometrySaver(
  measure: () => Promise<unknown>,
  save: (g: LogicalGeometry) => Promise<unknown>,
  delay = GEOMETRY_DELAY_MS,
): { touch(): void; cancel(): void } {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const cancel = () => {
    if (timer) clearTimeout(timer);
    timer = null;
  };
  return {
    touch() {
      cancel();
      timer = setTimeout(() => {
        timer = null;
        measure()
          .then((raw) => {
            const g = readGeometry(raw);
            return g ? save(toLogical(g)) : undefined;
          })
          .catch(() => {});
      }, delay);
    },
    cancel,
  };
}

/** Another window's change to this note calls for a reload; this window's own does not. */
export function changeConcernsWindow(payload: unknown, id: string, label: string): boolean {
  const { id: changed, from } = (payload ?? {}) as { id?: unknown; from?: unknown };
  return changed === id && from !== label;
}
