// The eight wallpaper packs, drawn in a 1200 x 800 box and painted only with
// the look's ink and glow colours (and white), so they follow theme and mode.
import { useId, type CSSProperties, type ReactElement } from "react";
import { flourPuffs, type PackId, resolvePack, terrazzoChips } from "./packs";

export type PackColour = "ink" | "glow-1" | "glow-2" | "glow-3";

/** The page's own variables, or the thumbnail's per-card ones. */
export type Palette = (c: PackColour) => string;
export const pagePalette: Palette = (c) => `var(--${c})`;
export const thumbPalette: Palette = (c) => `var(--t-${c.replace("-", "")})`;

interface Art {
  id: (name: string) => string;
  c: Palette;
}

const fill = (colour: string, opacity?: number): CSSProperties => ({ fill: colour, fillOpacity: opacity });
const stroke = (colour: string, width: number, opacity: number): CSSProperties => ({
  fill: "none", stroke: colour, strokeWidth: width, strokeOpacity: opacity,
});
const stop = (colour: string, opacity: number): CSSProperties => ({ stopColor: colour, stopOpacity: opacity });

function Linen({ id, c }: Art) {
  return (
    <>
      <defs>
        <radialGradient id={id("wash")} cx="0" cy="0" r="1.1">
          <stop offset="0" style={stop(c("glow-1"), 0.5)} />
          <stop offset="1" style={stop(c("glow-1"), 0)} />
        </radialGradient>
        <pattern id={id("weave")} width="7" height="7" patternUnits="userSpaceOnUse">
          <path d="M0 3.5H7" style={stroke(c("ink"), 1, 0.07)} />
          <path d="M3.5 0V7" style={stroke(c("ink"), 1, 0.055)} />
          <circle cx="3.5" cy="3.5" r="0.8" style={fill(c("ink"), 0.05)} />
        </pattern>
      </defs>
      <rect width="1200" height="800" fill={`url(#${id("wash")})`} />
      <rect width="1200" height="800" fill={`url(#${id("weave")})`} />
    </>
  );
}

function Terrazzo({ c }: Art) {
  return (
    <>
      {terrazzoChips().map((chip, i) => (
        <polygon key={i} points={chip.points} style={fill(c(chip.fill), chip.opacity)} />
      ))}
    </>
  );
}

const THIN_VEINS: ReadonlyArray<[string, number, number]> = [
  ["M-40 120C220 180 380 90 600 210S980 330 1240 260", 1.2, 0.12],
  ["M-20 340C180 300 320 420 540 380S900 460 1220 520", 0.8, 0.1],
  ["M100 -20C160 160 300 240 340 420S460 700 420 820", 1.6, 0.08],
  ["M-30 620C200 560 420 660 640 600S1000 540 1230 640", 0.9, 0.14],
  ["M760 -20C720 140 820 260 800 420S860 640 940 820", 0.7, 0.16],
  ["M420 60C560 120 640 60 760 140S940 180 1020 120", 1.1, 0.09],
  ["M560 820C620 700 760 720 860 640S1060 600 1230 420", 1.4, 0.11],
];

function Marble({ id, c }: Art) {
  return (
    <>
      <defs>
        <linearGradient id={id("wash")} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" style={stop(c("glow-2"), 0.35)} />
          <stop offset="0.5" style={stop(c("glow-2"), 0)} />
          <stop offset="1" style={stop(c("glow-3"), 0.3)} />
        </linearGradient>
      </defs>
      <rect width="1200" height="800" fill={`url(#${id("wash")})`} />
      <path d="M-40 480C200 400 360 520 600 440S980 300 1240 360" style={stroke(c("glow-1"), 5, 0.18)} />
      <path d="M-40 200C240 260 420 160 700 250S1040 420 1240 380" style={stroke(c("glow-1"), 4, 0.14)} />
      {THIN_VEINS.map(([d, w, o], i) => <path key={i} d={d} style={stroke(c("ink"), w, o)} />)}
    </>
  );
}

const PANS: ReadonlyArray<[number, number, number, number]> = [
  [260, 250, 190, 5], [900, 170, 130, 4], [1010, 600, 220, 6], [520, 680, 120, 4], [640, 380, 60, 3],
];

function Pans({ c }: Art) {
  return (
    <>
      {PANS.map(([x, y, r, rings], i) => (
        <g key={i}>
          <circle cx={x} cy={y} r={r} style={fill(c("glow-1"), 0.14)} />
          {Array.from({ length: rings }, (_, k) => (
            <circle key={k} cx={x} cy={y} r={r * (1 - k / (rings + 0.6))}
              style={stroke(c("glow-1"), k === 0 ? 2.2 : 1.1, k === 0 ? 0.5 : 0.3)} />
          ))}
          <circle cx={x} cy={y} r={0.09 * r} style={fill(c("ink"), 0.18)} />
        </g>
      ))}
    </>
  );
}

function Flour({ id, c }: Art) {
  return (
    <>
      <defs>
        {(["glow-2", "glow-3"] as const).map((g) => (
          <radialGradient key={g} id={id(g)}>
            <stop offset="0" style={stop(c(g), 1)} />
            <stop offset="1" style={stop(c(g), 0)} />
          </radialGradient>
        ))}
      </defs>
      {flourPuffs().map((p, i) => (
        <ellipse key={i} cx={p.cx} cy={p.cy} rx={p.rx} ry={p.ry} opacity={p.opacity}
          fill={`url(#${id(p.warm ? "glow-2" : "glow-3")})`} />
      ))}
    </>
  );
}

function Tiles({ id, c }: Art) {
  const tile = (x: number, y: number, g: PackColour, o: number, shine: boolean) => (
    <>
      <rect x={x} y={y} width="68" height="68" rx="5" style={fill(c(g), o)} />
      {shine && <rect x={x + 6} y={y + 6} width="56" height="20" rx="4" style={fill("#ffffff", 0.08)} />}
    </>
  );
  return (
    <>
      <defs>
        <pattern id={id("tiles")} width="160" height="160" patternUnits="userSpaceOnUse">
          {tile(8, 8, "glow-1", 0.32, true)}
          {tile(84, 8, "glow-2", 0.26, false)}
          {tile(8, 84, "glow-3", 0.26, false)}
          {tile(84, 84, "glow-1", 0.18, true)}
        </pattern>
      </defs>
      <rect width="1200" height="800" fill={`url(#${id("tiles")})`} />
    </>
  );
}

const JARS: ReadonlyArray<[number, number, number, number]> = [
  [180, 150, 70, 80], [300, 170, 56, 60], [820, 360, 64, 80], [960, 380, 48, 60], [520, 580, 80, 70],
];

function Midnight({ id, c }: Art) {
  return (
    <>
      <defs>
        <linearGradient id={id("wash")} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" style={stop(c("ink"), 0.22)} />
          <stop offset="1" style={stop(c("ink"), 0.02)} />
        </linearGradient>
        {(["glow-2", "glow-1"] as const).map((g) => (
          <radialGradient key={g} id={id(g)}>
            <stop offset="0" style={stop(c(g), 0.55)} />
            <stop offset="1" style={stop(c(g), 0)} />
          </radialGradient>
        ))}
      </defs>
      <rect width="1200" height="800" fill={`url(#${id("wash")})`} />
      <circle cx="330" cy="90" r="260" fill={`url(#${id("glow-2")})`} />
      <circle cx="910" cy="120" r="220" fill={`url(#${id("glow-1")})`} />
      {[230, 440, 650].map((y) => <path key={y} d={`M60 ${y}H1140`} style={stroke(c("ink"), 3, 0.14)} />)}
      {JARS.map(([x, bottom, w, h], i) => (
        <rect key={i} x={x} y={bottom + 80 - h} width={w} height={h} rx="10" style={fill(c("glow-3"), 0.22)} />
      ))}
    </>
  );
}

const SHAFTS: ReadonlyArray<[number, number, number]> = [[260, 220, 1], [560, 120, 0.7], [820, 300, 0.5]];

function Morning({ id, c }: Art) {
  return (
    <>
      <defs>
        <radialGradient id={id("sun")} cx="0" cy="0" r="1">
          <stop offset="0" style={stop(c("glow-2"), 0.85)} />
          <stop offset="0.45" style={stop(c("glow-1"), 0.25)} />
          <stop offset="1" style={stop(c("glow-1"), 0)} />
        </radialGradient>
        <radialGradient id={id("pool")}>
          <stop offset="0" style={stop(c("glow-3"), 0.3)} />
          <stop offset="1" style={stop(c("glow-3"), 0)} />
        </radialGradient>
        {SHAFTS.map(([, , s], i) => (
          <linearGradient key={i} id={id(`shaft${i}`)} x1="0" y1="0" x2="0" y2="1">
            <stop offset="0" style={stop("#ffffff", 0.22 * s)} />
            <stop offset="1" style={stop("#ffffff", 0)} />
          </linearGradient>
        ))}
      </defs>
      <rect width="1200" height="800" fill={`url(#${id("sun")})`} />
      <g transform="rotate(-28 0 0)">
        {SHAFTS.map(([x, w], i) => (
          <rect key={i} x={x - w / 2} y="-200" width={w} height="1400" fill={`url(#${id(`shaft${i}`)})`} />
        ))}
      </g>
      <ellipse cx="1060" cy="720" rx="360" ry="220" fill={`url(#${id("pool")})`} />
    </>
  );
}

const ART: Record<PackId, (art: Art) => ReactElement> = {
  linen: Linen, terrazzo: Terrazzo, marble: Marble, pans: Pans, flour: Flour, tiles: Tiles, midnight: Midnight, morning: Morning,
};

export function PackArt({ pack, palette = pagePalette, className }: { pack: PackId; palette?: Palette; className?: string }) {
  const base = useId().replace(/:/g, "");
  const Drawing = ART[pack];
  return (
    <svg className={className} viewBox="0 0 1200 800" preserveAspectRatio="xMidYMid slice" aria-hidden="true" data-pack={pack}>
      <g className="bd-drift">
        <Drawing id={(name) => `${base}-${name}`} c={palette} />
      </g>
    </svg>
  );
}

/** A pack on a theme card ("daily" shows today's), in the card's --t-* colours. */
export function PackThumb({ pack }: { pack: string }) {
  return <PackArt pack={resolvePack(pack)} palette={thumbPalette} className="bd-thumb" />;
}
