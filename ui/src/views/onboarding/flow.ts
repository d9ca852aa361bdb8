// The first-start setup's rules, apart from React: its steps, when Enter moves
// on, how the working look changes, when skipping asks, which history folders
// are offered, and finishing.
import type { Appearance } from "../../look/appearance";
import { withLook } from "../../look/looks";
import { normalizeAppearance } from "../../look/normalize";
import { themeOf } from "../../look/themes";
import { stockFonts } from "../../appearance/logic";
import { baseName, folderKey } from "../../format/paths";
import type { ProjectSessions } from "../../wire/records";
import type { Item, ItemInput, Route, Settings } from "../../store/types";

export interface Step { id: string; name: string; title: string; lede: string; caption: string }

export const STEPS: readonly Step[] = [
  { id: "welcome", name: "Welcome", title: "Everything in its place.", lede: "Vesk keeps your projects, notes, passwords, subscriptions and Claude Code sessions on one counter. Let's set up your station.", caption: "This is Vesk. It changes as you go." },
  { id: "look", name: "Look", title: "Start from a look{name}.", lede: "Pick the one closest to how you like to work. The next steps tune every part of it.", caption: "The whole window follows along, not just the preview." },
  { id: "theme", name: "Theme", title: "Pick your palette.", lede: "Every theme has a light side for morning prep and a dark one for after service.", caption: "Themes set the counter, the panels and the paper." },
  { id: "type", name: "Colour & type", title: "Accent and type.", lede: "The accent marks what matters: buttons, the page you're on, what's selected. The fonts set the voice.", caption: "Headings, interface and code, each in its own face." },
  { id: "glass", name: "Glass", title: "Glass and backdrop.", lede: "Solid panels like paper on the counter, or glass over a soft glow. Tune how clear and frosted it gets.", caption: "Glass shows best over a gradient, mesh or aurora." },
  { id: "shape", name: "Shape", title: "Shape and feel.", lede: "Corners, spacing, size and movement. Small things you notice every day.", caption: "Interface size applies when you let go of the slider." },
  { id: "home", name: "Home", title: "Your Today page.", lede: "The first thing you see when Vesk opens. Switch layouts any time from the page itself.", caption: "Your Today page with this layout." },
  { id: "launch", name: "Launching", title: "Ready to fire.", lede: "Vesk opens projects in your terminal and editor, and starts Claude Code for you. Here's what it found on this computer.", caption: "Tickets on the rail are your recent Claude Code sessions." },
  { id: "ready", name: "Ready", title: "Your station is set{name}.", lede: "Here's what you picked. All of it lives in Settings, so nothing here is final.", caption: "This is how Vesk will look." },
];

/** A title around its name slot: the name, when given, goes in emphasis after ", ". */
export function titleParts(title: string, name: string): { before: string; name: string | null; after: string } {
  const at = title.indexOf("{name}");
  if (at < 0) return { before: title, name: null, after: "" };
  const trimmed = name.trim();
  return {
    before: title.slice(0, at) + (trimmed ? ", " : ""),
    name: trimmed || null,
    after: title.slice(at + "{name}".length),
  };
}

export interface KeyLike {
  key: string; repeat: boolean; altKey: boolean; ctrlKey: boolean; metaKey: boolean; shiftKey: boolean;
  isComposing: boolean; keyCode?: number;
}
export interface TargetLike {
  tagName: string; type?: string; role?: string | null; isContentEditable?: boolean; isNameField?: boolean;
}

const PASS_ROLES = new Set(["button", "link", "switch", "dialog", "textbox", "listbox", "combobox", "menuitem", "option"]);
const PASS_TAGS = new Set(["BUTTON", "A", "TEXTAREA", "SELECT", "SUMMARY", "UL", "OL"]);
const INPUT_OK = new Set(["radio", "checkbox", "range"]);

/** Whether Enter here moves the setup on; controls that own Enter keep it. */
export function enterMoves(e: KeyLike, target: TargetLike | null, confirmOpen: boolean): boolean {
  if (e.key !== "Enter" || e.repeat || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return false;
  if (e.isComposing || e.keyCode === 229 || confirmOpen) return false;
  if (!target) return true;
  if (target.isContentEditable) return false;
  const tag = target.tagName.toUpperCase();
  if (tag === "INPUT") return target.isNameField === true || INPUT_OK.has((target.type ?? "text").toLowerCase());
  if (PASS_TAGS.has(tag)) return false;
  if (target.role && PASS_ROLES.has(target.role)) return false;
  return true;
}

export interface Working { look: Appearance; ownFonts: boolean }

export function ownFontsOf(look: Appearance): boolean {
  return !stockFonts(look.fonts, look.theme);
}

export type LookEdit =
  | { type: "change"; change: Partial<Appearance> }
  | { type: "preset"; id: string }
  | { type: "code"; look: Appearance };

/** Applies one edit to the working look, keeping the own-fonts flag. */
export function editLook(w: Working, edit: LookEdit): Working {
  if (edit.type === "preset") return { look: withLook(w.look, edit.id), ownFonts: false };
  if (edit.type === "code") {
    const look = normalizeAppearance({ ...edit.look, name: w.look.name });
    return { look, ownFonts: ownFontsOf(look) };
  }
  const c = edit.change;
  let ownFonts = w.ownFonts;
  let change = c;
  if (c.theme !== undefined && c.theme !== w.look.theme) {
    change = { ...c, fonts: ownFonts ? w.look.fonts : { ...themeOf(c.theme).fonts } };
  } else if (c.fonts !== undefined) {
    const t = themeOf(w.look.theme).fonts;
    ownFonts = c.fonts.display !== t.display || c.fonts.ui !== t.ui || c.fonts.mono !== t.mono;
  }
  return { look: normalizeAppearance({ ...w.look, ...change }), ownFonts };
}

const withoutName = (a: Appearance) => JSON.stringify({ ...normalizeAppearance(a), name: "" });

export function skipAsks(start: Appearance, working: Appearance, picked: number): boolean {
  return picked > 0 || withoutName(start) !== withoutName(working);
}

/** History folders worth offering: with a folder, not a project yet, once each, newest first. */
export function historyCandidates(history: readonly ProjectSessions[], items: readonly Item[]): ProjectSessions[] {
  const taken = new Set(
    items.filter((i) => i.kind === "project" && typeof i.data.path === "string").map((i) => folderKey(i.data.path as string)),
  );
  const seen = new Set<string>();
  const out: ProjectSessions[] = [];
  for (const p of [...history].sort((a, b) => b.lastActive - a.lastActive)) {
    if (!p.cwd) continue;
    const key = folderKey(p.cwd);
    if (taken.has(key) || seen.has(key)) continue;
    seen.add(key);
    out.push(p);
  }
  return out;
}

export const countText = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

export function addedToast(count: number): string {
  return `Added ${count === 1 ? "1 project" : `${count} projects`} from Claude Code's history.`;
}

export function terminalControl(choices: number): "list" | "seg" {
  return choices > 7 ? "list" : "seg";
}

export interface FinishStore {
  create(input: ItemInput): Promise<Item | null>;
  setAppearance(change: Partial<Appearance>): void;
  replace(route: Route): void;
  saveSettings(changes: Partial<Settings>): Promise<void>;
  setPreviewing(on: boolean): void;
  toast(text: string): void;
}

/** Finishing: the picked folders become projects one by one, then the look and settings are kept. */
export async function finish(store: FinishStore, working: Appearance, terminal: string, folders: readonly string[]): Promise<number> {
  const look = normalizeAppearance({ ...working, name: working.name.trim() });
  let made = 0;
  for (const path of folders) {
    const item = await store.create({ kind: "project", title: baseName(path), data: { path, status: "active" } });
    if (item) made += 1;
  }
  store.setAppearance(look);
  store.replace({ view: "today" });
  await store.saveSettings({ onboarded: true, appearance: look, terminal });
  store.setPreviewing(false);
  if (made > 0) store.toast(addedToast(made));
  return made;
}

/** Skipping keeps the stored look, with the typed name when there is one. */
export async function skip(store: Pick<FinishStore, "setAppearance" | "saveSettings" | "setPreviewing">, start: Appearance, name: string): Promise<void> {
  const trimmed = name.trim();
  const look = normalizeAppearance(trimmed ? { ...start, name: trimmed } : start);
  store.setAppearance(look);
  await store.saveSettings({ onboarded: true, appearance: look });
  store.setPreviewing(false);
}
