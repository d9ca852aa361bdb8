// Makes any stored, imported or edited look value safe to apply.
import { type Appearance, defaultAppearance } from "./appearance";
import {
  BACKGROUND_KINDS, DEFAULT_FONTS, type FontRole, fontHasRole, HOME_LAYOUTS, NAV_IDS, type NavId,
  PACK_IDS, THEME_IDS, WIDGET_IDS,
} from "./vocabulary";

type Rec = Record<string, unknown>;

function isRecord(v: unknown): v is Rec {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

function clamp(v: unknown, min: number, max: number, fallback: number): number {
  const n = typeof v === "number" && Number.isFinite(v) ? v : fallback;
  return Math.min(max, Math.max(min, n));
}

function oneOf<T extends string>(v: unknown, list: readonly T[], fallback: T): T {
  return typeof v === "string" && (list as readonly string[]).includes(v) ? (v as T) : fallback;
}

function bool(v: unknown, fallback: boolean): boolean {
  return typeof v === "boolean" ? v : fallback;
}

function cut(v: unknown, max: number): string {
  return typeof v === "string" ? v.slice(0, max) : "";
}

/** The longest name and custom style sheet kept, in UTF-16 units. */
export const NAME_MAX = 40;
export const CUSTOM_CSS_MAX = 20000;

const HEX = /^#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/;

function font(v: unknown, role: FontRole): string {
  return fontHasRole(v, role) ? (v as string) : DEFAULT_FONTS[role];
}

export function normalizeAppearance(value: unknown): Appearance {
  const d = defaultAppearance();
  if (!isRecord(value)) return d;
  const v = value;
  const fonts = isRecord(v.fonts) ? v.fonts : {};
  const g = isRecord(v.glass) ? v.glass : {};
  const b = isRecord(v.background) ? v.background : {};
  const w = isRecord(v.widgets) ? v.widgets : {};
  const dg = d.glass;
  const db = d.background;
  return {
    version: 1,
    name: cut(v.name, NAME_MAX),
    theme: oneOf(v.theme, THEME_IDS, "bistro"),
    mode: oneOf(v.mode, ["system", "light", "dark"] as const, d.mode),
    accent: typeof v.accent === "string" && HEX.test(v.accent) ? v.accent : null,
    fonts: {
      display: font(fonts.display, "display"),
      ui: font(fonts.ui, "ui"),
      mono: font(fonts.mono, "mono"),
    },
    uiScale: clamp(v.uiScale, 0.8, 1.3, d.uiScale),
    density: oneOf(v.density, ["compact", "cozy", "roomy"] as const, d.density),
    radius: clamp(v.radius, 0, 22, d.radius),
    surface: oneOf(v.surface, ["solid", "glass", "acrylic"] as const, d.surface),
    glass: {
      blur: clamp(g.blur, 0, 48, dg.blur),
      opacity: clamp(g.opacity, 0.15, 1, dg.opacity),
      saturation: clamp(g.saturation, 1, 2.2, dg.saturation),
      sheen: clamp(g.sheen, 0, 1, dg.sheen),
      noise: clamp(g.noise, 0, 1, dg.noise),
      tint: clamp(g.tint, 0, 1, dg.tint),
      edge: clamp(g.edge, 0, 1, dg.edge),
    },
    background: {
      kind: oneOf(b.kind, BACKGROUND_KINDS, db.kind),
      intensity: clamp(b.intensity, 0, 1, db.intensity),
      speed: clamp(b.speed, 0, 1, db.speed),
      image: typeof b.image === "string" && b.image.length > 0 ? b.image : null,
      veil: clamp(b.veil, 0, 1, db.veil),
      blur: clamp(b.blur, 0, 40, db.blur),
      pack: oneOf(b.pack, [...PACK_IDS, "daily"] as const, "linen"),
    },
    windowEffect: oneOf(v.windowEffect, ["none", "mica", "acrylic", "blur", "tabbed"] as const, "none"),
    home: oneOf(v.home, HOME_LAYOUTS, "service"),
    widgets: Object.fromEntries(
      WIDGET_IDS.map((id) => [id, bool(w[id], true)]),
    ) as Appearance["widgets"],
    sidebar: oneOf(v.sidebar, ["full", "compact"] as const, "full"),
    titlebar: oneOf(v.titlebar, ["custom", "native"] as const, "custom"),
    windowControls: oneOf(v.windowControls, ["auto", "show", "hide"] as const, "auto"),
    hiddenNav: Array.isArray(v.hiddenNav)
      ? [...new Set(v.hiddenNav.filter((id): id is NavId => (NAV_IDS as readonly unknown[]).includes(id)))]
      : [],
    motion: oneOf(v.motion, ["full", "reduced"] as const, "full"),
    rendering: oneOf(v.rendering, ["auto", "quality", "fast"] as const, "auto"),
    grain: clamp(v.grain, 0, 1, d.grain),
    tickets: oneOf(v.tickets, ["paper", "glass"] as const, "paper"),
    ticketTilt: bool(v.ticketTilt, true),
    customCss: cut(v.customCss, CUSTOM_CSS_MAX),
  };
}
