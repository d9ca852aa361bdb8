// The home's shared figures, worked out from the store's items.
import { displayTitle } from "../../markdown/itemWords";
import type { SessionStats } from "../../wire/records";
import { charCount, cutChars } from "../../format/text";
import type { Item, ItemInput } from "../../store/types";
import { isActive } from "../../money/subMaths";

export { greetingFor, greetingLine, type Greeting } from "../../format/time";


// The home's lists of one items list, made once: the store gives a new list whenever an item changes,
// so the layouts' renders (clock ticks, sessions arriving) find them made.
function perList<A extends (string | number)[], T>(make: (items: Item[], ...args: A) => T): (items: Item[], ...args: A) => T {
  const made = new WeakMap<Item[], Map<string, T>>();
  return (items, ...args) => {
    let byArgs = made.get(items);
    if (!byArgs) made.set(items, (byArgs = new Map()));
    const key = args.join("\u0000");
    if (byArgs.has(key)) return byArgs.get(key) as T;
    const value = make(items, ...args);
    byArgs.set(key, value);
    return value;
  };
}

export const TITLE_CUT = 72;
export const TITLE_MAX = 80;

/** The note a quick-note text becomes, or none for blank text. */
export function quickNote(text: string): ItemInput | null {
  const whole = text.trim();
  if (whole === "") return null;
  const first = whole.split(/\r?\n/)[0].trim();
  const long = charCount(first) > TITLE_MAX;
  const title = long ? `${cutChars(first, TITLE_CUT).trim()}…` : first;
  const body = !long && first === whole ? "" : whole;
  return { kind: "note", title, body, tags: ["inbox"] };
}

export function clockParts(time: number | Date): { time: string; period: string } {
  const parts = new Intl.DateTimeFormat(undefined, { hour: "numeric", minute: "2-digit" }).formatToParts(time);
  const period = parts.find((p) => p.type === "dayPeriod")?.value ?? "";
  const rest = parts.filter((p) => p.type !== "dayPeriod").map((p) => p.value).join("").trim();
  return { time: rest, period };
}

export interface Station {
  item: Item;
  path: string | null;
  status: string;
  sessions: number;
  lastActive: number;
}

export function projectPath(item: Item): string | null {
  const p = item.data.path;
  return typeof p === "string" && p.trim() !== "" ? p : null;
}

export function projectStatus(item: Item): string {
  const s = item.data.status;
  return typeof s === "string" && s ? s : "active";
}

/** Projects the home shows, before the session counts are known. */
export const stationProjects = perList((items: Item[]): Item[] =>
  items.filter((it) => it.kind === "project" && !it.archived && projectStatus(it) !== "archived"));

export function stations(items: Item[], stats: Record<string, SessionStats> | null): Station[] {
  const out = stationProjects(items).map((item) => {
    const path = projectPath(item);
    const s = path ? stats?.[path] : undefined;
    return {
      item,
      path,
      status: projectStatus(item),
      sessions: s?.sessionCount ?? 0,
      lastActive: Math.max(item.updatedAt, s?.lastActive ?? 0),
    };
  });
  return out.sort((a, b) => Number(b.item.pinned) - Number(a.item.pinned) || b.lastActive - a.lastActive);
}

const newestNotes = perList((items: Item[], n: number): Item[] =>
  items.filter((it) => it.kind === "note" && !it.archived).sort((a, b) => b.updatedAt - a.updatedAt).slice(0, n));

export function recentNotes(items: Item[], n = 5): Item[] {
  return newestNotes(items, n);
}

export const inboxNotes = perList((items: Item[]): Item[] =>
  items.filter((it) => it.kind === "note" && !it.archived && it.tags.includes("inbox"))
    .sort((a, b) => b.updatedAt - a.updatedAt));

const pinnedByTitle = perList((items: Item[], n: number): Item[] =>
  items.filter((it) => it.pinned && !it.archived && !it.locked)
    .sort((a, b) => displayTitle(a).localeCompare(displayTitle(b))).slice(0, n));

export function pinnedItems(items: Item[], n = 8): Item[] {
  return pinnedByTitle(items, n);
}

export interface Counts {
  projects: number;
  notes: number;
  logins: number;
  subscriptions: number;
  folders: number;
}

export const counts = perList((items: Item[]): Counts => {
  const c: Counts = { projects: 0, notes: 0, logins: 0, subscriptions: 0, folders: 0 };
  for (const it of items) {
    if (it.archived) continue;
    if (it.kind === "project" && projectStatus(it) !== "archived") c.projects += 1;
    else if (it.kind === "note") c.notes += 1;
    else if (it.kind === "secret") c.logins += 1;
    else if (it.kind === "folder") c.folders += 1;
    else if (it.kind === "subscription" && isActive(it)) c.subscriptions += 1;
  }
  return c;
});

/** The lockbox's time left now, from what was read at `readAt`; none without a deadline. */
export function lockboxLeft(remainingMs: number | null, readAt: number, now: number): number | null {
  if (remainingMs === null) return null;
  return Math.max(0, remainingMs - (now - readAt));
}

export function minutesSeconds(ms: number): string {
  const s = Math.floor(ms / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

export function plainCount(n: number, one: string, many = `${one}s`): string {
  return `${n} ${n === 1 ? one : many}`;
}
