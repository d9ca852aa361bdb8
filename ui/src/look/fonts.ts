// The font families, their CSS stacks and the lazy loading of their faces.
// Each family's faces are one style sheet of our own, linked on first need,
// so the hashed scripts of the page never change for a font.
import fraunces from "@fontsource-variable/fraunces/index.css?url";
import playfair from "@fontsource-variable/playfair-display/index.css?url";
import newsreader from "@fontsource-variable/newsreader/index.css?url";
import dmserif from "@fontsource/dm-serif-display/400.css?url";
import bricolage from "@fontsource-variable/bricolage-grotesque/index.css?url";
import sora from "@fontsource-variable/sora/index.css?url";
import outfit from "@fontsource-variable/outfit/index.css?url";
import inter from "@fontsource-variable/inter/index.css?url";
import geist from "@fontsource-variable/geist/index.css?url";
import dmsans from "@fontsource-variable/dm-sans/index.css?url";
import manrope from "@fontsource-variable/manrope/index.css?url";
import figtree from "@fontsource-variable/figtree/index.css?url";
import onest from "@fontsource-variable/onest/index.css?url";
import nunito from "@fontsource-variable/nunito-sans/index.css?url";
import lexend from "@fontsource-variable/lexend/index.css?url";
import plex from "./faces/plex-sans.css?url";
import geistmono from "@fontsource-variable/geist-mono/index.css?url";
import fira from "@fontsource-variable/fira-code/index.css?url";
import plexmono from "./faces/plex-mono.css?url";
import spacemono from "./faces/space-mono.css?url";
import { DEFAULT_FONTS, type FontRole } from "./vocabulary";

export interface Font {
  id: string;
  name: string;
  roles: readonly FontRole[];
  note: string;
  /** The face's family name; none for the system stacks. */
  face: string | null;
  serif: boolean;
}

const f = (id: string, name: string, roles: FontRole[], note: string, face: string | null, serif = false): Font => ({
  id, name, roles, note, face, serif,
});

export const FONTS: readonly Font[] = [
  f("young", "Young Serif", ["display"], "Bistro chalkboard", "Young Serif", true),
  f("fraunces", "Fraunces", ["display"], "Soft, warm, old-style", "Fraunces Variable", true),
  f("playfair", "Playfair Display", ["display"], "High contrast, editorial", "Playfair Display Variable", true),
  f("newsreader", "Newsreader", ["display"], "Bookish and calm", "Newsreader Variable", true),
  f("dmserif", "DM Serif Display", ["display"], "Chunky, friendly serif", "DM Serif Display", true),
  f("bricolage", "Bricolage Grotesque", ["display"], "Quirky grotesque with ink traps", "Bricolage Grotesque Variable"),
  f("sora", "Sora", ["display", "ui"], "Geometric and crisp", "Sora Variable"),
  f("outfit", "Outfit", ["display", "ui"], "Round geometric", "Outfit Variable"),
  f("hanken", "Hanken Grotesk", ["ui", "display"], "Warm and even", "Hanken Grotesk Variable"),
  f("inter", "Inter", ["ui", "display"], "The screen workhorse", "Inter Variable"),
  f("geist", "Geist", ["ui", "display"], "Precise and modern", "Geist Variable"),
  f("dmsans", "DM Sans", ["ui", "display"], "Friendly, low contrast", "DM Sans Variable"),
  f("manrope", "Manrope", ["ui", "display"], "Open and technical", "Manrope Variable"),
  f("figtree", "Figtree", ["ui", "display"], "Clean and approachable", "Figtree Variable"),
  f("onest", "Onest", ["ui", "display"], "Soft geometric", "Onest Variable"),
  f("nunito", "Nunito Sans", ["ui"], "Rounded and gentle", "Nunito Sans Variable"),
  f("lexend", "Lexend", ["ui"], "Built for easy reading", "Lexend Variable"),
  f("plex", "IBM Plex Sans", ["ui", "display"], "Engineered, a little formal", "IBM Plex Sans"),
  f("system", "System", ["ui", "display"], "Segoe UI on Windows, your desktop font on Linux", null),
  f("jetbrains", "JetBrains Mono", ["mono"], "Tall, made for code", "JetBrains Mono Variable"),
  f("geistmono", "Geist Mono", ["mono"], "Neat and narrow", "Geist Mono Variable"),
  f("fira", "Fira Code", ["mono"], "Friendly, with ligatures", "Fira Code Variable"),
  f("plexmono", "IBM Plex Mono", ["mono"], "Typewriter warmth", "IBM Plex Mono"),
  f("spacemono", "Space Mono", ["mono"], "Retro receipt printer", "Space Mono"),
  f("systemmono", "System mono", ["mono"], "Cascadia Code on Windows", null),
];

const SERIF_STACK = '"Iowan Old Style", Georgia, serif';
const SANS_STACK = '"Segoe UI Variable Text", "Segoe UI", system-ui, "Noto Sans", "DejaVu Sans", sans-serif';
const MONO_STACK = '"Cascadia Code", Consolas, ui-monospace, "DejaVu Sans Mono", monospace';

export function fontFor(id: string, role: FontRole): Font {
  const found = FONTS.find((x) => x.id === id && x.roles.includes(role));
  return found ?? FONTS.find((x) => x.id === DEFAULT_FONTS[role])!;
}

export function fontsFor(role: FontRole): Font[] {
  return FONTS.filter((x) => x.roles.includes(role));
}

/** The CSS font-family of a font in a role: its face, then the role's fallbacks. */
export function fontFamily(font: Font, role: FontRole): string {
  const stack = role === "mono" ? MONO_STACK : role === "display" && font.serif ? SERIF_STACK : SANS_STACK;
  return font.face ? `"${font.face}", ${stack}` : stack;
}

// Families outside the main sheet, each its own sheet.
export const FONT_SHEETS: Readonly<Record<string, string>> = {
  fraunces, playfair, newsreader, dmserif, bricolage, sora, outfit, inter, geist, dmsans, manrope, figtree,
  onest, nunito, lexend, plex, geistmono, fira, plexmono, spacemono,
};

const loads = new Map<string, Promise<void>>();

function linkSheet(href: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const link = document.createElement("link");
    link.rel = "stylesheet";
    link.href = href;
    link.dataset.font = "";
    link.onload = () => resolve();
    link.onerror = () => {
      link.remove();
      reject(new Error(`The font sheet ${href} didn't load.`));
    };
    document.head.appendChild(link);
  });
}

/** Links the family's faces once; a failed load is forgotten so the next call tries again. */
export function loadFont(font: Font): Promise<void> {
  if (!Object.hasOwn(FONT_SHEETS, font.id)) return Promise.resolve();
  const href = FONT_SHEETS[font.id];
  let load = loads.get(font.id);
  if (!load) {
    load = linkSheet(href).catch((error: unknown) => {
      loads.delete(font.id);
      throw error;
    });
    loads.set(font.id, load);
  }
  return load;
}

const ROLES: readonly FontRole[] = ["display", "ui", "mono"];
const WEIGHTS = [400, 500, 600, 700];

/**
 * Fetches the faces a look sets its text in, and settles once they are in or failed, or after
 * `capMs`. Text laid out while its face is still loading takes the fallback stacks, and matching
 * those against the system's fonts costs more than the whole first layout.
 */
export function facesReady(fonts: Record<FontRole, string>, capMs: number): Promise<void> {
  const faces = typeof document === "undefined" ? undefined : document.fonts;
  if (!faces) return Promise.resolve();
  const loads = ROLES.map((role) => {
    const font = fontFor(fonts[role], role);
    if (!font.face) return undefined;
    const family = `"${font.face}"`;
    return loadFont(font)
      .then(() => Promise.all(WEIGHTS.map((w) => faces.load(`${w} 1em ${family}`))))
      .catch(() => undefined);
  });
  let timer: ReturnType<typeof setTimeout> | undefined;
  const cap = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, capMs);
  });
  return Promise.race([Promise.all(loads).then(() => undefined), cap]).finally(() => clearTimeout(timer));
}
