// Turns a look into the page's CSS custom properties.
import type { Appearance } from "./appearance";
import { ensureContrast, mix, rgba, shiftLightness, textOn, contrast } from "./colour";
import { fontFamily, fontFor } from "./fonts";
import { accentOf, paletteOf } from "./themes";

const agent = () => (typeof navigator === "undefined" ? "" : navigator.userAgent);

export function systemPrefersDark(): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    && window.matchMedia("(prefers-color-scheme: dark)").matches;
}

export function isDark(appearance: Pick<Appearance, "mode">): boolean {
  return appearance.mode === "dark" || (appearance.mode === "system" && systemPrefersDark());
}

/** A Linux desktop draws blur and grain slowly, so "auto" means fast there. */
export function fastRendering(appearance: Appearance, userAgent = agent()): boolean {
  if (appearance.rendering === "fast") return true;
  return appearance.rendering === "auto" && /Linux|X11/.test(userAgent) && !/Android/.test(userAgent);
}

export function showWindowControls(appearance: Appearance, platform: string): boolean {
  return appearance.windowControls === "show" || (appearance.windowControls === "auto" && platform !== "linux");
}

/** Whether the window's own effect can show through the page: only Windows has them. */
export function windowsAgent(userAgent = agent()): boolean {
  return /Windows/.test(userAgent);
}

const round3 = (v: number) => String(Math.round(v * 1000) / 1000);

const NOISE_SVG =
  "<svg xmlns='http://www.w3.org/2000/svg' width='160' height='160'>"
  + "<filter id='n'><feTurbulence type='fractalNoise' baseFrequency='0.9' numOctaves='3' stitchTiles='stitch'/>"
  + "<feColorMatrix type='saturate' values='0'/></filter>"
  + "<rect width='100%' height='100%' filter='url(#n)' opacity='0.1'/></svg>";
export const NOISE_IMAGE = `url("data:image/svg+xml,${encodeURIComponent(NOISE_SVG)}")`;

function wash(bg: Appearance["background"]): number {
  switch (bg.kind) {
    case "gradient": case "mesh": case "aurora": case "pack":
      return bg.intensity * 0.7;
    case "image":
      return (1 - bg.veil) * 0.7;
    default:
      return 0;
  }
}

const shadow = (template: string, s: string, a1: number, a2: number) =>
  template.replace("{1}", `rgba(${s}, ${a1})`).replace("{2}", `rgba(${s}, ${a2})`);

export function lookVariables(appearance: Appearance, dark: boolean, userAgent = agent()): Record<string, string> {
  const a = appearance;
  const P = paletteOf(a, dark);
  const A = accentOf(a, dark);
  const I = P.ink;
  const g = a.glass;
  const glassy = a.surface !== "solid";
  const fast = fastRendering(a, userAgent);
  const grains = a.surface === "acrylic" && !fast ? Math.round(g.noise * 4) : 0;
  const seeThrough = (a.background.kind !== "plain" || a.windowEffect !== "none") && glassy && windowsAgent(userAgent);
  const alpha = !glassy ? 1 : fast ? Math.min(1, g.opacity + 0.15) : g.opacity;
  const tint = (c: string) => (g.tint > 0 ? mix(c, A, g.tint * 0.35) : c);
  const S = dark ? "0, 0, 0" : "48, 34, 16";
  const w = wash(a.background);
  const dl = <T,>(d: T, l: T): T => (dark ? d : l);

  const accent = ensureContrast(A, P.surface, 4.5);
  const px = (n: number) => `${n}px`;
  const r = a.radius;

  const v: Record<string, string> = {
    "--bg": P.bg,
    "--surface": P.surface,
    "--raised": P.raised,
    "--sunken": P.sunken,
    "--field": P.field,
    "--rail-bg": P.rail,
    "--ink": I,
    "--ink-dim": P.inkDim,
    "--sub": w > 0 ? mix(P.sub, P.inkDim, w * 0.4) : P.sub,
    "--dim": w > 0 ? mix(P.dim, P.sub, w) : P.dim,
    "--border": P.border,
    "--border-strong": P.borderStrong,
    "--herb": P.herb,
    "--tomato": P.tomato,
    "--saffron": P.saffron,
    "--paper": P.paper,
    "--paper-edge": P.paperEdge,
    "--paper-ink": P.paperInk,
    "--steel-hi": P.steelHi,
    "--steel-lo": P.steelLo,
    "--glow-1": mix(P.glow[0], A, 0.25),
    "--glow-2": P.glow[1],
    "--glow-3": P.glow[2],

    "--hover": rgba(I, 0.05),
    "--press": rgba(I, dl(0.085, 0.09)),
    "--line": rgba(I, dl(0.075, 0.09)),
    "--line-strong": rgba(I, dl(0.12, 0.14)),

    "--accent": accent,
    "--accent-raw": A,
    "--accent-hover": shiftLightness(accent, dl(0.05, -0.05)),
    "--accent-soft": rgba(accent, dl(0.13, 0.1)),
    "--accent-line": rgba(accent, dl(0.38, 0.34)),
    "--on-accent": textOn(accent, dl("#fffaf3", "#fffdf8"), "#140e09"),

    "--herb-soft": rgba(P.herb, 0.12),
    "--tomato-soft": rgba(P.tomato, dl(0.13, 0.1)),
    "--saffron-soft": rgba(P.saffron, dl(0.14, 0.16)),

    "--paper-sub": contrast(P.paperSub, P.paper) >= 4.5 ? P.paperSub : ensureContrast(P.paperSub, P.paper, 4.5),
    "--paper-rule": rgba(P.paperInk, 0.2),
    "--steel-shadow": dark ? "rgba(0, 0, 0, 0.5)" : "rgba(60, 50, 38, 0.28)",

    "--shadow-1": shadow("0 1px 2px {1}, 0 0 0 1px {2}", S, dl(0.3, 0.06), dl(0.2, 0.04)),
    "--shadow-2": shadow("0 2px 6px -1px {1}, 0 10px 28px -10px {2}", S, dl(0.35, 0.08), dl(0.55, 0.16)),
    "--shadow-3": shadow("0 18px 48px -10px {1}, 0 2px 10px {2}", S, dl(0.7, 0.3), dl(0.35, 0.08)),
    "--ticket-shadow": dark
      ? "drop-shadow(0 1px 1px rgba(0, 0, 0, 0.35)) drop-shadow(0 8px 12px rgba(0, 0, 0, 0.45))"
      : "drop-shadow(0 1px 1px rgba(60, 40, 16, 0.08)) drop-shadow(0 7px 10px rgba(60, 40, 16, 0.14))",
    "--backdrop": dark ? "rgba(6, 5, 4, 0.55)" : rgba(I, 0.3),
    "--grain-opacity": round3(a.grain * dl(0.09, 0.07)),

    "--font-display": fontFamily(fontFor(a.fonts.display, "display"), "display"),
    "--font-ui": fontFamily(fontFor(a.fonts.ui, "ui"), "ui"),
    "--font-mono": fontFamily(fontFor(a.fonts.mono, "mono"), "mono"),

    "--radius-xs": px(Math.round(0.45 * r)),
    "--radius-s": px(Math.round(0.67 * r)),
    "--radius": px(r),
    "--radius-l": px(Math.round(1.55 * r)),
    "--d": String({ compact: 0.86, cozy: 1, roomy: 1.16 }[a.density]),

    "--app-bg": seeThrough ? "transparent" : P.bg,
    "--glass-alpha": round3(alpha),
    "--glass-surface": rgba(tint(P.surface), alpha),
    "--glass-raised": rgba(tint(P.raised), Math.min(1, alpha + 0.08)),
    "--glass-rail": rgba(tint(P.rail), glassy ? Math.max(0.1, alpha - 0.1) : 1),
    "--glass-field": rgba(P.field, Math.min(1, alpha + 0.15)),
    "--glass-blur": glassy && !fast ? px(g.blur) : "0px",
    "--glass-sat": glassy && !fast ? String(g.saturation) : "1",
    "--glass-sheen": round3(glassy ? g.sheen : g.sheen * 0.4),
    "--glass-noise": String(a.surface === "acrylic" ? g.noise : 0),
    "--glass-edge": glassy ? rgba("#ffffff", 0.06 + g.edge * dl(0.16, 0.5)) : "transparent",
    "--glass-edge-dark": glassy ? rgba(I, 0.05 + g.edge * 0.08) : "transparent",

    "--acrylic-grain": grains > 0 ? Array(grains).fill(NOISE_IMAGE).join(", ") : "none",
    "--acrylic-blend": ["normal", ...(grains > 0 ? Array(grains).fill("overlay") : ["normal"]), "normal"].join(", "),
    "--acrylic-repeat": ["no-repeat", ...(grains > 0 ? Array(grains).fill("repeat") : ["no-repeat"]), "no-repeat"].join(", "),

    "--bg-intensity": String(a.background.intensity),
    "--bg-speed": String(a.background.speed),
    "--bg-veil": String(a.background.veil),
    "--bg-blur": px(a.background.blur),
  };
  return v;
}
