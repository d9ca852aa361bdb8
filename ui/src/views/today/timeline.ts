// The timeline's entries: sessions, note edits and what was added, by local day.
import { displayTitle } from "../../markdown/itemWords";
import type { SessionSummary } from "../../wire/records";
import type { Item, ItemKind } from "../../store/types";

const DAY = 86_400_000;
const EDIT_AFTER_MS = 5 * 60_000;

export type Entry =
  | { type: "session"; time: number; session: SessionSummary }
  | { type: "edit"; time: number; note: Item }
  | { type: "added"; time: number; kind: ItemKind; items: Item[] };

const WORDS: Partial<Record<ItemKind, [string, string]>> = {
  project: ["project", "projects"],
  note: ["note", "notes"],
  secret: ["login", "logins"],
  subscription: ["subscription", "subscriptions"],
  folder: ["folder", "folders"],
};

export function kindWords(kind: ItemKind): [string, string] {
  return WORDS[kind] ?? ["item", "items"];
}

function localDay(time: number): number {
  const d = new Date(time);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
}

/** The earlier of the oldest loaded session and 30 days before today's midnight. */
export function windowStart(sessions: SessionSummary[], now: number): number {
  const oldest = sessions.reduce((m, s) => Math.min(m, s.updatedAt), now);
  const m = new Date(localDay(now));
  return Math.min(oldest, new Date(m.getFullYear(), m.getMonth(), m.getDate() - 30).getTime());
}

export function timelineEntries(sessions: SessionSummary[], items: Item[], now: number): Entry[] {
  const start = windowStart(sessions, now);
  const entries: Entry[] = sessions.map((session) => ({ type: "session", time: session.updatedAt, session }));
  const groups = new Map<string, Item[]>();
  for (const it of items) {
    if (it.archived) continue;
    if (it.createdAt >= start) {
      const key = `${localDay(it.createdAt)}:${it.kind}`;
      const list = groups.get(key);
      if (list) list.push(it);
      else groups.set(key, [it]);
    }
    if (it.kind === "note" && it.updatedAt >= start && it.updatedAt - it.createdAt > EDIT_AFTER_MS) {
      entries.push({ type: "edit", time: it.updatedAt, note: it });
    }
  }
  for (const list of groups.values()) {
    list.sort((a, b) => b.createdAt - a.createdAt);
    entries.push({ type: "added", time: list[0].createdAt, kind: list[0].kind, items: list });
  }
  return entries.sort((a, b) => b.time - a.time);
}

export function groupByDay(entries: Entry[]): { day: number; entries: Entry[] }[] {
  const out: { day: number; entries: Entry[] }[] = [];
  for (const e of entries) {
    const day = localDay(e.time);
    const last = out[out.length - 1];
    if (last && last.day === day) last.entries.push(e);
    else out.push({ day, entries: [e] });
  }
  return out;
}

export function dayHeading(day: number, now: number): { title: string; aside: string } {
  const today = localDay(now);
  const days = Math.round((today - localDay(day)) / DAY);
  const d = new Date(day);
  if (days <= 0) return { title: "Today", aside: "" };
  if (days === 1) return { title: "Yesterday", aside: "" };
  if (days <= 6) {
    return {
      title: d.toLocaleDateString(undefined, { weekday: "long" }),
      aside: d.toLocaleDateString(undefined, { day: "numeric", month: "short" }),
    };
  }
  const sameYear = d.getFullYear() === new Date(now).getFullYear();
  return {
    title: d.toLocaleDateString(undefined, { weekday: "short", day: "numeric", month: "short" }),
    aside: sameYear ? "" : String(d.getFullYear()),
  };
}

/** The added entry's title and line. */
export function addedText(kind: ItemKind, items: Item[]): { title: string; line: string; label: string } {
  const [one, many] = kindWords(kind);
  if (items.length === 1) {
    const it = items[0];
    const title = it.locked ? `Added a ${one}` : displayTitle(it);
    return { title, line: `New ${one}`, label: `Added: ${title}` };
  }
  const title = `Added ${items.length} ${many}`;
  const open = items.filter((it) => !it.locked).map(displayTitle);
  let line = "In the lockbox";
  if (open.length > 0) {
    const shown = open.slice(0, 3);
    const more = items.length - shown.length;
    line = more > 0 ? `${shown.join(", ")} and ${more} more` : shown.join(", ");
  }
  return { title, line, label: title };
}
