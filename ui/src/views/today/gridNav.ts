// Arrow keys across a grid of items laid out in rows, from their boxes on screen.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const ROW_SLACK = 4;
const EDGE = 2;

/** The index the key moves to, the same index when there is nowhere to go, or null for other keys. */
export function gridMove(boxes: Box[], current: number, key: string): number | null {
  const n = boxes.length;
  if (n === 0) return null;
  switch (key) {
    case "ArrowLeft": return Math.max(0, current - 1);
    case "ArrowRight": return Math.min(n - 1, current + 1);
    case "Home": return 0;
    case "End": return n - 1;
    case "ArrowDown":
    case "ArrowUp": break;
    default: return null;
  }
  const here = boxes[current];
  if (!here) return 0;
  const down = key === "ArrowDown";
  const beyond = boxes
    .map((b, i) => ({ b, i }))
    .filter(({ b }) => (down ? b.top >= here.top + here.height + EDGE : b.top <= here.top - EDGE));
  if (beyond.length === 0) return current;
  const rowTop = down ? Math.min(...beyond.map(({ b }) => b.top)) : Math.max(...beyond.map(({ b }) => b.top));
  const row = beyond.filter(({ b }) => Math.abs(b.top - rowTop) <= ROW_SLACK);
  const centre = here.left + here.width / 2;
  row.sort((a, b) => Math.abs(a.b.left + a.b.width / 2 - centre) - Math.abs(b.b.left + b.b.width / 2 - centre));
  return row[0].i;
}

export function boxesOf(elements: HTMLElement[]): Box[] {
  return elements.map((el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
}
