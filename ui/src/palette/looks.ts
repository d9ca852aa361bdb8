// The home layouts and ready-made looks the palette can switch to. The
// settings' look controls keep the fuller tables; the palette needs only
// names, blurbs and how to apply one.
import { type Appearance, BACKGROUND_DEFAULTS, GLASS_DEFAULTS } from "../look/appearance";
import { normalizeAppearance } from "../look/normalize";

export const HOME_LAYOUT_NAMES: { id: Appearance["home"]; name: string; blurb: string }[] = [
  { id: "service", name: "Service", blurb: "Greeting, the ticket rail, stations and what's due. The classic." },
  { id: "bento", name: "Bento", blurb: "A grid of glass tiles you can switch on and off." },
  { id: "focus", name: "Focus", blurb: "A big clock, one thing to pick up, and nothing else." },
  { id: "launcher", name: "Launcher", blurb: "Search first, with your projects and folders laid out like apps." },
  { id: "board", name: "Board", blurb: "Projects in columns by status, with tickets and renewals." },
  { id: "timeline", name: "Timeline", blurb: "Everything that happened and is coming up, in one stream." },
];

type Changes = Partial<Omit<Appearance, "glass" | "background">> & {
  glass?: Partial<Appearance["glass"]>;
  background?: Partial<Appearance["background"]>;
};

export const LOOKS: { id: string; name: string; blurb: string; changes: Changes }[] = [
  {
    id: "classic", name: "Classic bistro", blurb: "Solid paper panels, serif headings, copper accent.",
    changes: { theme: "bistro", surface: "solid", background: { kind: "plain" }, fonts: { display: "young", ui: "hanken", mono: "jetbrains" } },
  },
  {
    id: "frosted", name: "Frosted glass", blurb: "Clear glass panels over a slow aurora.",
    changes: {
      theme: "glasshouse", surface: "glass", glass: { blur: 22, opacity: 0.55, sheen: 0.55, edge: 0.7 },
      background: { kind: "aurora", intensity: 0.75 }, tickets: "glass", fonts: { display: "fraunces", ui: "onest", mono: "jetbrains" },
    },
  },
  {
    id: "acrylic", name: "Fluent acrylic", blurb: "Windows-style acrylic with grain, over a soft mesh.",
    changes: {
      theme: "fjord", surface: "acrylic", glass: { blur: 30, opacity: 0.62, noise: 0.6, sheen: 0.25, tint: 0.14 },
      background: { kind: "mesh", intensity: 0.7 }, fonts: { display: "sora", ui: "system", mono: "systemmono" },
    },
  },
  {
    id: "terminal", name: "Night shift", blurb: "Midnight blue, mono accents, dense and quiet.",
    changes: {
      theme: "midnight", mode: "dark", surface: "solid", density: "compact", radius: 6,
      background: { kind: "grid", intensity: 0.4 }, fonts: { display: "bricolage", ui: "geist", mono: "geistmono" },
    },
  },
  {
    id: "paper", name: "Paper minimal", blurb: "Greyscale, square corners, no decoration.",
    changes: {
      theme: "graphite", surface: "solid", radius: 3, grain: 0.2, ticketTilt: false,
      background: { kind: "plain" }, fonts: { display: "geist", ui: "geist", mono: "geistmono" },
    },
  },
  {
    id: "garden", name: "Tea garden", blurb: "Matcha greens, bookish serif, roomy spacing.",
    changes: {
      theme: "matcha", surface: "glass", density: "roomy", radius: 14, glass: { opacity: 0.7 },
      background: { kind: "gradient", intensity: 0.7 }, fonts: { display: "newsreader", ui: "figtree", mono: "jetbrains" },
    },
  },
];

/** The appearance with a ready-made look applied; the name, custom CSS and (unless the look sets one) the mode stay. */
export function withLook(appearance: Appearance, id: string): Appearance {
  const look = LOOKS.find((l) => l.id === id);
  if (!look) return appearance;
  const { glass, background, ...rest } = look.changes;
  return normalizeAppearance({
    ...appearance,
    ...rest,
    accent: null,
    name: appearance.name,
    customCss: appearance.customCss,
    mode: rest.mode ?? appearance.mode,
    glass: glass ? { ...GLASS_DEFAULTS, ...glass } : appearance.glass,
    background: background ? { ...BACKGROUND_DEFAULTS, ...background } : appearance.background,
  });
}

export function prefersDark(): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    && window.matchMedia("(prefers-color-scheme: dark)").matches;
}

export function isDark(appearance: Pick<Appearance, "mode">, systemDark = prefersDark()): boolean {
  return appearance.mode === "dark" || (appearance.mode === "system" && systemDark);
}
