// A small line drawing of each home layout, for its option card.
import type { ReactElement } from "react";
import type { Appearance } from "../look/appearance";

const box = (x: number, y: number, w: number, h: number, key: string | number, accent = false) => (
  <rect key={key} x={x} y={y} width={w} height={h} rx="2" className={accent ? "ap-hd-accent" : "ap-hd-box"} />
);

const DRAWINGS: Record<Appearance["home"], () => ReactElement[]> = {
  service: () => [box(6, 6, 40, 6, "g", true), ...[0, 1, 2, 3].map((i) => box(6 + i * 22, 16, 18, 14, `t${i}`)), box(6, 34, 56, 20, "s"), box(66, 34, 28, 20, "d")],
  bento: () => [box(6, 6, 42, 22, "a", true), box(52, 6, 42, 10, "b"), box(52, 18, 42, 10, "c"), box(6, 32, 26, 22, "d"), box(36, 32, 26, 22, "e"), box(66, 32, 28, 22, "f")],
  focus: () => [box(30, 10, 40, 16, "c", true), box(24, 32, 52, 8, "o"), box(34, 44, 32, 6, "s")],
  launcher: () => [box(20, 6, 60, 8, "q", true), ...[0, 1, 2, 3, 4, 5, 6, 7].map((i) => box(14 + (i % 4) * 19, 20 + Math.floor(i / 4) * 18, 14, 14, `a${i}`))],
  board: () => [0, 1, 2].flatMap((c) => [box(6 + c * 30, 6, 26, 5, `h${c}`, c === 0), ...(c === 0 ? [0, 1, 2] : [0, 1]).map((r) => box(6 + c * 30, 14 + r * 13, 26, 10, `c${c}${r}`))]),
  timeline: () => [box(14, 6, 2, 50, "l", true), ...[0, 1, 2, 3].map((i) => box(22, 7 + i * 13, 60 - (i % 2) * 18, 9, `e${i}`))],
};

export function HomeDrawing({ layout }: { layout: Appearance["home"] }) {
  return (
    <svg viewBox="0 0 100 60" preserveAspectRatio="xMidYMid meet" className="ap-home-drawing" aria-hidden>
      {DRAWINGS[layout]()}
    </svg>
  );
}
