// Small drawings of the six home layouts.
import type { LayoutId } from "./layouts";

const SHAPES: Record<LayoutId, [number, number, number, number][]> = {
  service: [[2, 2, 28, 4], [2, 8, 18, 6], [2, 16, 18, 6], [22, 8, 8, 14]],
  bento: [[2, 2, 11, 9], [15, 2, 15, 9], [2, 13, 17, 9], [21, 13, 9, 9]],
  focus: [[9, 5, 14, 7], [6, 15, 20, 3], [11, 20, 10, 2]],
  launcher: [[4, 2, 24, 4], [4, 9, 6, 6], [13, 9, 6, 6], [22, 9, 6, 6], [4, 17, 6, 5], [13, 17, 6, 5]],
  board: [[2, 2, 8, 20], [12, 2, 8, 14], [22, 2, 8, 9]],
  timeline: [[5, 2, 1.5, 20], [9, 3, 19, 4], [9, 10, 14, 4], [9, 17, 17, 4]],
};

export function LayoutGlyph({ id, small }: { id: LayoutId; small?: boolean }) {
  return (
    <svg className={`today-glyph${small ? " small" : ""}`} viewBox="0 0 32 24" aria-hidden="true">
      {SHAPES[id].map(([x, y, w, h], i) => (
        <rect key={i} x={x} y={y} width={w} height={h} rx={1.5} />
      ))}
    </svg>
  );
}
