// Wallpaper packs: which pack shows, and the generated shapes of the packs
// drawn from a seeded generator (the same shapes on every start).
import { PACK_IDS } from "../look/vocabulary";

export type PackId = (typeof PACK_IDS)[number];

/** A 32-bit linear congruential generator; each draw is in [0, 1). */
export function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

const DAY_MS = 86_400_000;

/** Days since 1 January of the date's year (local time), modulo the eight packs. */
export function dailyPack(date = new Date()): PackId {
  const start = new Date(date.getFullYear(), 0, 1);
  const midnight = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  // Whole days; rounding absorbs a daylight-saving hour.
  const days = Math.round((midnight.getTime() - start.getTime()) / DAY_MS);
  return PACK_IDS[days % PACK_IDS.length];
}

export function resolvePack(pack: string, date = new Date()): PackId {
  if (pack === "daily") return dailyPack(date);
  return (PACK_IDS as readonly string[]).includes(pack) ? (pack as PackId) : "linen";
}

const one = (v: number) => Math.round(v * 10) / 10;

export interface Chip {
  points: string;
  fill: "ink" | "glow-1" | "glow-2" | "glow-3";
  opacity: number;
}

function makeChips(): Chip[] {
  const r = seeded(7);
  const chips: Chip[] = [];
  for (let i = 0; i < 64; i++) {
    const cx = 1200 * r();
    const cy = 800 * r();
    const m = 10 + 34 * r();
    const corners = 4 + Math.floor(3 * r());
    const points: string[] = [];
    for (let k = 0; k < corners; k++) {
      const angle = (2 * Math.PI * k) / corners + 0.5 * r();
      const dist = m * (0.6 + 0.5 * r());
      points.push(`${one(cx + Math.cos(angle) * dist)},${one(cy + Math.sin(angle) * dist * 0.8)}`);
    }
    const ink = i % 9 === 0;
    chips.push({
      points: points.join(" "),
      fill: ink ? "ink" : (`glow-${(i % 3) + 1}` as Chip["fill"]),
      opacity: ink ? 0.1 : one(100 * (0.32 + 0.26 * r())) / 100,
    });
  }
  return chips;
}

export interface Puff {
  cx: number;
  cy: number;
  rx: number;
  ry: number;
  opacity: number;
  warm: boolean;
}

function makePuffs(): Puff[] {
  const r = seeded(21);
  return Array.from({ length: 9 }, (_, i) => ({
    cx: one(1200 * r()),
    cy: one(800 * r()),
    rx: one(140 + 260 * r()),
    ry: one(90 + 160 * r()),
    opacity: Math.round((0.3 + 0.4 * r()) * 1000) / 1000,
    warm: i % 4 === 3,
  }));
}

let chips: Chip[] | null = null;
let puffs: Puff[] | null = null;

/** The terrazzo stones, made once a page. */
export function terrazzoChips(): Chip[] {
  return (chips ??= makeChips());
}

/** The flour-dust clouds, made once a page. */
export function flourPuffs(): Puff[] {
  return (puffs ??= makePuffs());
}
