// Colour maths for the look: hex parsing, OKLab/OKLCH, gamut mapping and
// WCAG contrast. Everything takes and gives hex texts.

export type Rgb = [number, number, number];

/** Channels 0..255 of a 3- or 6-digit hex colour ("#" optional); anything else is black. */
export function parseHex(hex: string): Rgb {
  const m = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(typeof hex === "string" ? hex.trim() : "");
  if (!m) return [0, 0, 0];
  let d = m[1];
  if (d.length === 3) d = d[0] + d[0] + d[1] + d[1] + d[2] + d[2];
  return [parseInt(d.slice(0, 2), 16), parseInt(d.slice(2, 4), 16), parseInt(d.slice(4, 6), 16)];
}

export function toHex([r, g, b]: Rgb): string {
  const two = (v: number) => {
    const n = Math.min(255, Math.max(0, Math.round(Number.isFinite(v) ? v : 0)));
    return n.toString(16).padStart(2, "0");
  };
  return `#${two(r)}${two(g)}${two(b)}`;
}

const round3 = (v: number) => Math.round(v * 1000) / 1000;

export function rgba(hex: string, a: number): string {
  const [r, g, b] = parseHex(hex);
  return `rgba(${r}, ${g}, ${b}, ${round3(a)})`;
}

const toLinear = (c: number) => {
  const v = c / 255;
  return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
};
const fromLinear = (v: number) => 255 * (v <= 0.0031308 ? 12.92 * v : 1.055 * v ** (1 / 2.4) - 0.055);

type Lab = [number, number, number];

function linearToOklab([r, g, b]: Rgb): Lab {
  const l = Math.cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const m = Math.cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const s = Math.cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return [
    0.2104542553 * l + 0.793617785 * m - 0.0040720468 * s,
    1.9779984951 * l - 2.428592205 * m + 0.4505937099 * s,
    0.0259040371 * l + 0.7827717662 * m - 0.808675766 * s,
  ];
}

function oklabToLinear([L, a, b]: Lab): Rgb {
  const l = (L + 0.3963377774 * a + 0.2158037573 * b) ** 3;
  const m = (L - 0.1055613458 * a - 0.0638541728 * b) ** 3;
  const s = (L - 0.0894841775 * a - 1.291485548 * b) ** 3;
  return [
    4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
    -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
    -0.0041960863 * l - 0.7034186147 * m + 1.707614701 * s,
  ];
}

export function hexToOklab(hex: string): Lab {
  return linearToOklab(parseHex(hex).map(toLinear) as Rgb);
}

function oklabToHex(lab: Lab): string {
  return toHex(oklabToLinear(lab).map(fromLinear) as Rgb);
}

export interface Lch {
  l: number;
  c: number;
  h: number;
}

export function hexToOklch(hex: string): Lch {
  const [l, a, b] = hexToOklab(hex);
  let h = (Math.atan2(b, a) * 180) / Math.PI;
  if (h < 0) h += 360;
  return { l, c: Math.hypot(a, b), h };
}

const inGamut = (rgb: Rgb) => rgb.every((v) => v >= -0.0005 && v <= 1.0005);

/** Keeps lightness and hue, shrinking the chroma until the colour fits sRGB; else the grey. */
export function gamutMap({ l, c, h }: Lch): string {
  const rad = (h * Math.PI) / 180;
  let chroma = c;
  for (let i = 0; i <= 30; i++) {
    const lab: Lab = [l, chroma * Math.cos(rad), chroma * Math.sin(rad)];
    if (inGamut(oklabToLinear(lab))) return oklabToHex(lab);
    if (i === 30) break;
    chroma *= 0.9;
  }
  return oklabToHex([l, 0, 0]);
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

export function shiftLightness(hex: string, d: number): string {
  const lch = hexToOklch(hex);
  return gamutMap({ ...lch, l: clamp01(lch.l + d) });
}

export function mix(a: string, b: string, t: number): string {
  const x = hexToOklab(a);
  const y = hexToOklab(b);
  return oklabToHex([x[0] + (y[0] - x[0]) * t, x[1] + (y[1] - x[1]) * t, x[2] + (y[2] - x[2]) * t]);
}

export function luminance(hex: string): number {
  const [r, g, b] = parseHex(hex).map(toLinear);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export function contrast(a: string, b: string): number {
  const x = luminance(a);
  const y = luminance(b);
  return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
}

export function isDarkColour(hex: string): boolean {
  return luminance(hex) < 0.2;
}

/** fg, or the nearest lightness step of it (0.01 a step) that reads on bg. */
export function ensureContrast(fg: string, bg: string, min = 4.5): string {
  if (contrast(fg, bg) >= min) return fg;
  const darkBg = isDarkColour(bg);
  const end = darkBg ? "#ffffff" : "#000000";
  const lch = hexToOklch(fg);
  const step = darkBg ? 0.01 : -0.01;
  for (let i = 1; i <= 60; i++) {
    const l = lch.l + i * step;
    if (l <= 0 || l >= 1) return end;
    const candidate = gamutMap({ ...lch, l });
    if (contrast(candidate, bg) >= min) return candidate;
  }
  return end;
}

export function textOn(bg: string, light = "#fffaf3", dark = "#16110c"): string {
  return contrast(light, bg) >= contrast(dark, bg) ? light : dark;
}
