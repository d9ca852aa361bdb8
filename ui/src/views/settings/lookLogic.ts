// The look panes' reckoning, apart from React: what each reset link covers, the greeting
// sample, the look-pick toast, the home widgets by layout, and the custom CSS counts and inserts.
import type { Appearance } from "../../look/appearance";
import { defaultAppearance } from "../../look/appearance";
import { LOOKS } from "../../look/looks";
import { HOMES, WIDGETS } from "../../look/names";
import { CUSTOM_CSS_MAX } from "../../look/normalize";
import type { WidgetId } from "../../look/vocabulary";
import { chosenPreset } from "../../appearance/logic";
import { greetingFor, greetingLine } from "../../format/time";

type Keys = readonly (keyof Appearance)[];

/** The keys each look pane's reset link puts back, and the name it goes by. */
export const RESETS = {
  appearance: { group: "Colours and fonts", keys: ["theme", "mode", "accent", "fonts"] as Keys },
  glass: {
    group: "Glass and background",
    keys: ["surface", "glass", "background", "windowEffect", "titlebar", "windowControls"] as Keys,
  },
  home: { group: "Home", keys: ["home", "widgets"] as Keys },
  layout: {
    group: "Layout and motion",
    keys: ["radius", "density", "uiScale", "motion", "grain", "tickets", "ticketTilt", "sidebar", "hiddenNav"] as Keys,
  },
} as const;

/** The name is saved this long after the last key; custom CSS after its last change. */
export const NAME_SAVE_MS = 450;
export const CSS_SAVE_MS = 320;

/** The home's greeting for the name being typed. */
export function greetingSample(name: string, now: number | Date = new Date()): string {
  return greetingLine(greetingFor(now, name));
}

/** The toast after picking a look: only a look of the user's own is worth an Undo. */
export function lookPickToast(before: Appearance, lookId: string): string | null {
  if (chosenPreset(before) !== null) return null;
  const name = LOOKS.find((l) => l.id === lookId)?.name || "New look";
  return `${name} is on.`;
}

/** The shipped look, keeping only the user's name. */
export function shippedLook(current: Appearance): Appearance {
  return { ...defaultAppearance(), name: current.name };
}

/** A layout's widgets and the rest, each in the widgets' own order. */
export function widgetSplit(home: Appearance["home"]): { name: string; shown: WidgetId[]; others: WidgetId[] } {
  const layout = HOMES.find((h) => h.id === home);
  const honoured = new Set<WidgetId>(layout?.widgets ?? []);
  const ids = WIDGETS.map((w) => w.id);
  return {
    name: layout?.name ?? "this layout",
    shown: ids.filter((id) => honoured.has(id)),
    others: ids.filter((id) => !honoured.has(id)),
  };
}

/** The variables the custom CSS field offers to insert. */
export const CSS_VARIABLES = [
  "--accent", "--bg", "--surface", "--ink", "--sub", "--line", "--radius", "--radius-l",
  "--font-display", "--font-ui", "--font-mono", "--glass-blur", "--glass-surface", "--paper",
] as const;

export const CSS_PLACEHOLDER = [
  "/* Applies as you type. For example: */",
  ".w-page-head h1 { letter-spacing: -0.02em; }",
  ":root { --radius: 4px !important; }",
].join("\n");

/** "{lines} line(s) · {characters} / 20,000", grouped as the locale groups numbers. */
export function cssCounts(text: string, locale?: string): string {
  const n = new Intl.NumberFormat(locale);
  const lines = text === "" ? 0 : text.split("\n").length;
  return `${n.format(lines)} ${lines === 1 ? "line" : "lines"} · ${n.format(text.length)} / ${n.format(CUSTOM_CSS_MAX)}`;
}

/** "var(name)" in place of the selection, the text cut to the cap, the caret after the insert. */
export function insertVariable(text: string, start: number, end: number, name: string): { text: string; caret: number } {
  const from = Math.max(0, Math.min(start, end, text.length));
  const to = Math.min(Math.max(start, end), text.length);
  const piece = `var(${name})`;
  const next = (text.slice(0, from) + piece + text.slice(to)).slice(0, CUSTOM_CSS_MAX);
  return { text: next, caret: Math.min(from + piece.length, next.length) };
}
