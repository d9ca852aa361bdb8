// The ids the look may name. Names, blurbs and palettes come with the look
// settings; normalising needs only the ids and the font roles.

export const THEME_IDS = [
  "bistro", "espresso", "matcha", "fjord", "sakura",
  "midnight", "graphite", "solar", "lagoon", "glasshouse",
] as const;
export type ThemeId = (typeof THEME_IDS)[number];

export type FontRole = "display" | "ui" | "mono";

export const FONT_ROLES: ReadonlyArray<readonly [string, readonly FontRole[]]> = [
  ["young", ["display"]],
  ["fraunces", ["display"]],
  ["playfair", ["display"]],
  ["newsreader", ["display"]],
  ["dmserif", ["display"]],
  ["bricolage", ["display"]],
  ["sora", ["display", "ui"]],
  ["outfit", ["display", "ui"]],
  ["hanken", ["ui", "display"]],
  ["inter", ["ui", "display"]],
  ["geist", ["ui", "display"]],
  ["dmsans", ["ui", "display"]],
  ["manrope", ["ui", "display"]],
  ["figtree", ["ui", "display"]],
  ["onest", ["ui", "display"]],
  ["nunito", ["ui"]],
  ["lexend", ["ui"]],
  ["plex", ["ui", "display"]],
  ["system", ["ui", "display"]],
  ["jetbrains", ["mono"]],
  ["geistmono", ["mono"]],
  ["fira", ["mono"]],
  ["plexmono", ["mono"]],
  ["spacemono", ["mono"]],
  ["systemmono", ["mono"]],
];

export const DEFAULT_FONTS: Record<FontRole, string> = {
  display: "young",
  ui: "hanken",
  mono: "jetbrains",
};

export function fontHasRole(id: unknown, role: FontRole): boolean {
  return FONT_ROLES.some(([fid, roles]) => fid === id && roles.includes(role));
}

export const WIDGET_IDS = [
  "clock", "capture", "rail", "stations", "pinned", "due", "notes", "lockbox", "stats",
] as const;
export type WidgetId = (typeof WIDGET_IDS)[number];

export const NAV_IDS = [
  "projects", "notes", "stickies", "folders", "vault", "subs", "claude", "skills", "pinned", "bin",
] as const;
export type NavId = (typeof NAV_IDS)[number];

export const PACK_IDS = [
  "linen", "terrazzo", "marble", "pans", "flour", "tiles", "midnight", "morning",
] as const;

export const BACKGROUND_KINDS = [
  "plain", "gradient", "mesh", "aurora", "dots", "grid", "image", "pack",
] as const;

export const HOME_LAYOUTS = ["service", "bento", "focus", "launcher", "board", "timeline"] as const;
