// Look presets and the theme switch.
import { type Appearance, BACKGROUND_DEFAULTS, GLASS_DEFAULTS } from "./appearance";
import { normalizeAppearance } from "./normalize";
import { themeOf } from "./themes";

type LookChange = Omit<Partial<Appearance>, "glass" | "background"> & {
  glass?: Partial<Appearance["glass"]>;
  background?: Partial<Appearance["background"]>;
};

export interface Look {
  id: string;
  name: string;
  blurb: string;
  changes: LookChange;
}

const fonts = (display: string, ui: string, mono: string) => ({ display, ui, mono });

export const LOOKS: readonly Look[] = [
  {
    id: "classic", name: "Classic bistro", blurb: "Solid paper panels, serif headings, copper accent.",
    changes: { theme: "bistro", surface: "solid", background: { kind: "plain" }, fonts: fonts("young", "hanken", "jetbrains") },
  },
  {
    id: "frosted", name: "Frosted glass", blurb: "Clear glass panels over a slow aurora.",
    changes: {
      theme: "glasshouse", surface: "glass", glass: { blur: 22, opacity: 0.55, sheen: 0.55, edge: 0.7 },
      background: { kind: "aurora", intensity: 0.75 }, tickets: "glass", fonts: fonts("fraunces", "onest", "jetbrains"),
    },
  },
  {
    id: "acrylic", name: "Fluent acrylic", blurb: "Windows-style acrylic with grain, over a soft mesh.",
    changes: {
      theme: "fjord", surface: "acrylic", glass: { blur: 30, opacity: 0.62, noise: 0.6, sheen: 0.25, tint: 0.14 },
      background: { kind: "mesh", intensity: 0.7 }, fonts: fonts("sora", "system", "systemmono"),
    },
  },
  {
    id: "terminal", name: "Night shift", blurb: "Midnight blue, mono accents, dense and quiet.",
    changes: {
      theme: "midnight", mode: "dark", surface: "solid", density: "compact", radius: 6,
      background: { kind: "grid", intensity: 0.4 }, fonts: fonts("bricolage", "geist", "geistmono"),
    },
  },
  {
    id: "paper", name: "Paper minimal", blurb: "Greyscale, square corners, no decoration.",
    changes: {
      theme: "graphite", surface: "solid", radius: 3, grain: 0.2, ticketTilt: false, background: { kind: "plain" },
      fonts: fonts("geist", "geist", "geistmono"),
    },
  },
  {
    id: "garden", name: "Tea garden", blurb: "Matcha greens, bookish serif, roomy spacing.",
    changes: {
      theme: "matcha", surface: "glass", density: "roomy", radius: 14, glass: { opacity: 0.7 },
      background: { kind: "gradient", intensity: 0.7 }, fonts: fonts("newsreader", "figtree", "jetbrains"),
    },
  },
];

export function withTheme(appearance: Appearance, themeId: string, takeFonts = true): Appearance {
  const theme = themeOf(themeId);
  return normalizeAppearance({
    ...appearance,
    theme: theme.id,
    accent: null,
    fonts: takeFonts ? { ...theme.fonts } : appearance.fonts,
  });
}

/** The preset over the user's look: the accent goes back to the theme's; name, custom CSS and mode stay. */
export function withLook(appearance: Appearance, lookId: string): Appearance {
  const look = LOOKS.find((l) => l.id === lookId);
  if (!look) return appearance;
  const { glass, background, ...rest } = look.changes;
  return normalizeAppearance({
    ...appearance,
    ...rest,
    accent: null,
    name: appearance.name,
    customCss: appearance.customCss,
    glass: glass ? { ...GLASS_DEFAULTS, ...glass } : appearance.glass,
    background: background ? { ...BACKGROUND_DEFAULTS, ...background } : appearance.background,
  });
}
