// The look controls' reckoning, kept apart from React: readouts, the hex field,
// the chosen preset, contrast notes and the one-line look summary.
import type { Appearance } from "../look/appearance";
import { ensureContrast } from "../look/colour";
import { fontFor } from "../look/fonts";
import { LOOKS, withLook, withTheme } from "../look/looks";
import { HOMES } from "../look/names";
import { normalizeAppearance } from "../look/normalize";
import { accentOf, paletteOf, themeOf } from "../look/themes";

export const SURFACES: ReadonlyArray<{ id: Appearance["surface"]; name: string; blurb: string }> = [
  { id: "solid", name: "Solid", blurb: "Opaque panels, like paper on the counter." },
  { id: "glass", name: "Glass", blurb: "Clear panels that soften what's behind." },
  { id: "acrylic", name: "Acrylic", blurb: "Frosted and grainy, in the Windows style." },
];

export const BACKGROUNDS: ReadonlyArray<{ id: Appearance["background"]["kind"]; name: string }> = [
  { id: "plain", name: "Plain" }, { id: "gradient", name: "Gradient" }, { id: "mesh", name: "Mesh" },
  { id: "aurora", name: "Aurora" }, { id: "dots", name: "Dots" }, { id: "grid", name: "Grid" },
  { id: "image", name: "Picture" }, { id: "pack", name: "Wallpaper" },
];

export const EFFECTS: ReadonlyArray<{ id: Appearance["windowEffect"]; name: string; blurb: string; badge: string }> = [
  { id: "none", name: "None", blurb: "Vesk paints its own background.", badge: "" },
  { id: "mica", name: "Mica", blurb: "A soft tint taken from your desktop wallpaper.", badge: "Windows 11" },
  { id: "tabbed", name: "Tabbed", blurb: "Mica with a deeper tint, like File Explorer tabs.", badge: "Windows 11" },
  { id: "acrylic", name: "Acrylic", blurb: "Frosted glass over whatever sits behind the window.", badge: "Windows 10+" },
  { id: "blur", name: "Blur", blurb: "A plain blur of what's behind, without the frost.", badge: "Windows 10+" },
];

export const DENSITIES: ReadonlyArray<{ id: Appearance["density"]; name: string; gap: number }> = [
  { id: "compact", name: "Compact", gap: 3 }, { id: "cozy", name: "Cozy", gap: 4.5 }, { id: "roomy", name: "Roomy", gap: 6 },
];

export const FONT_ROLE_NAMES = [
  { role: "display", name: "Headings", blurb: "Greetings, page titles and big numbers." },
  { role: "ui", name: "Interface", blurb: "Buttons, lists and everything you read." },
  { role: "mono", name: "Code", blurb: "Paths, ticket numbers and branches." },
] as const;

export const MODE_NAMES: Record<Appearance["mode"], string> = { system: "Follows the system", dark: "Dark", light: "Light" };

export const percent = (v: number) => `${Math.round(v * 100)}%`;
export const pixels = (v: number) => `${Math.round(v)} px`;

export function readout(value: number, unit = ""): string {
  return `${Math.round(value * 100) / 100}${unit}`;
}

/** A reset is offered only once the value is more than half a step from its default. */
export function showsReset(value: number, def: number | undefined, step: number): boolean {
  return def !== undefined && Math.abs(value - def) > step / 2;
}

/** The hex field reports a colour only once its text is six hex digits, "#" optional. */
export function hexFromField(text: string): string | null {
  const m = /^#?([0-9a-fA-F]{6})$/.exec(text.trim());
  return m ? `#${m[1].toLowerCase()}` : null;
}

export function normalHex(hex: string): string {
  const h = hex.trim().toLowerCase().replace(/^#/, "");
  return `#${h.length === 3 ? [...h].map((c) => c + c).join("") : h}`;
}

/** The preset whose application gives exactly this look, or none. */
export function chosenPreset(look: Appearance): string | null {
  const want = JSON.stringify(normalizeAppearance(look));
  return LOOKS.find((l) => JSON.stringify(withLook(look, l.id)) === want)?.id ?? null;
}

type Fonts = Appearance["fonts"];
const sameFonts = (a: Fonts, b: Fonts) => a.display === b.display && a.ui === b.ui && a.mono === b.mono;

/** Fonts that came with a theme or a preset, rather than picked by hand. */
export function stockFonts(fonts: Fonts, themeId: string): boolean {
  if (sameFonts(fonts, themeOf(themeId).fonts)) return true;
  return LOOKS.some((l) => l.changes.fonts !== undefined && sameFonts(fonts, l.changes.fonts));
}

/** What picking a theme changes: its accent always, its fonts unless the user picked their own. */
export function themeChange(look: Appearance, themeId: string, keepOwnFonts = !stockFonts(look.fonts, look.theme)) {
  const next = withTheme(look, themeId, !keepOwnFonts);
  return { theme: next.theme, accent: next.accent, fonts: next.fonts };
}

export interface ContrastNote {
  mode: "light" | "dark";
  hex: string;
  text: string;
}

/** Where the accent is moved to stay readable on the theme's panels, one note per mode shown. */
export function contrastNotes(look: Appearance): ContrastNote[] {
  const modes: Array<"light" | "dark"> = look.mode === "system" ? ["light", "dark"] : [look.mode];
  const notes: ContrastNote[] = [];
  for (const mode of modes) {
    const dark = mode === "dark";
    const accent = normalHex(accentOf(look, dark));
    const moved = normalHex(ensureContrast(accent, paletteOf(look, dark).surface, 4.5));
    if (moved === accent) continue;
    notes.push({ mode, hex: moved, text: `${dark ? "Brightened" : "Deepened"} to ${moved} in ${mode} mode so text stays readable.` });
  }
  return notes;
}

/** The look in a few words, for captions. */
export function lookSummary(look: Appearance): string[] {
  const display = fontFor(look.fonts.display, "display").name;
  const ui = fontFor(look.fonts.ui, "ui").name;
  return [
    themeOf(look.theme).name,
    MODE_NAMES[look.mode],
    SURFACES.find((s) => s.id === look.surface)!.name,
    `${BACKGROUNDS.find((b) => b.id === look.background.kind)!.name} background`,
    display === ui ? display : `${display} and ${ui}`,
    `${HOMES.find((h) => h.id === look.home)!.name} home`,
  ];
}

export function platformName(platform: string): string {
  return platform === "linux" ? "Linux" : platform === "macos" ? "macOS" : "this system";
}
