// The rich writer's menus as plain data: the slash commands, the link rows,
// and the text edits that taking a row makes.
import { matchScore } from "../../markdown/matchScore";
import { displayTitle } from "../../markdown/itemWords";
import { isLive, wikiLinkText } from "../../markdown/wikiLinks";
import type { Item } from "../../store/types";

export interface SlashCommand {
  id: string;
  label: string;
  hint: string;
}

export const SLASH_COMMANDS: SlashCommand[] = [
  { id: "date", label: "Date", hint: "Today" },
  { id: "time", label: "Time", hint: "Right now" },
  { id: "link", label: "Link", hint: "To a note, project, folder or subscription" },
  { id: "todo", label: "To-do", hint: "A task box" },
  { id: "h1", label: "Heading 1", hint: "Big" },
  { id: "h2", label: "Heading 2", hint: "Medium" },
  { id: "h3", label: "Heading 3", hint: "Small" },
  { id: "divider", label: "Divider", hint: "A rule across the page" },
  { id: "code", label: "Code block", hint: "Fenced, monospace" },
  { id: "quote", label: "Quote", hint: "Pull a line out" },
  { id: "table", label: "Table", hint: "Three columns, two rows" },
];

export function slashRows(query: string): SlashCommand[] {
  if (query === "") return SLASH_COMMANDS;
  return SLASH_COMMANDS
    .map((c, at) => ({ c, at, score: Math.max(matchScore(query, c.id), matchScore(query, c.label)) }))
    .filter((r) => r.score >= 0)
    .sort((a, b) => b.score - a.score || a.at - b.at)
    .map((r) => r.c);
}

export interface Edit {
  text: string;
  caret: number;
}

function insertion(id: string, now: Date): { text: string; caret?: number } {
  switch (id) {
    case "date":
      return { text: now.toLocaleDateString("en-GB", { day: "numeric", month: "long", year: "numeric" }) };
    case "time":
      return { text: now.toLocaleTimeString("en-GB", { hour: "2-digit", minute: "2-digit", hour12: false }) };
    case "link": return { text: "[[" };
    case "todo": return { text: "- [ ] " };
    case "h1": return { text: "# " };
    case "h2": return { text: "## " };
    case "h3": return { text: "### " };
    case "divider": return { text: "---\n" };
    case "code": return { text: "```\n\n```\n", caret: 4 };
    case "quote": return { text: "> " };
    case "table":
      return { text: "| Column | Column | Column |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |\n", caret: 2 };
    default: return { text: "" };
  }
}

/** Replaces the "/" and its query, from `start` to the caret, with the command's text. */
export function applySlash(text: string, start: number, caret: number, id: string, now = new Date()): Edit {
  const ins = insertion(id, now);
  const atLineStart = start === 0 || text[start - 1] === "\n";
  const lead = id === "date" || id === "time" || atLineStart ? "" : "\n";
  const inserted = lead + ins.text;
  const at = start + lead.length + (ins.caret ?? ins.text.length);
  return { text: text.slice(0, start) + inserted + text.slice(caret), caret: at };
}

export const LINK_ROWS_MAX = 8;
const LINKABLE = new Set(["note", "project", "folder", "subscription"]);

export type LinkRow = { item: Item } | { create: string };

export function linkRows(items: readonly Item[], query: string, editingId: string | undefined): LinkRow[] {
  const pool = items.filter((it) => LINKABLE.has(it.kind) && isLive(it) && !it.archived && it.id !== editingId);
  const q = query.trim();
  let matched: Item[];
  if (q === "") {
    matched = [...pool].sort((a, b) => b.updatedAt - a.updatedAt);
  } else {
    matched = pool
      .map((item, at) => ({ item, at, score: matchScore(q, displayTitle(item)) }))
      .filter((r) => r.score >= 0)
      .sort((a, b) => b.score - a.score || a.at - b.at)
      .map((r) => r.item);
  }
  const rows: LinkRow[] = matched.slice(0, LINK_ROWS_MAX).map((item) => ({ item }));
  const folded = q.toLowerCase();
  if (q !== "" && !matched.some((it) => it.title.trim().toLowerCase() === folded)) rows.push({ create: q });
  return rows;
}

/** Replaces "[[" and the query with the link to the item, swallowing a "]]" right after the caret. */
export function applyLink(text: string, start: number, caret: number, item: Item, items: readonly Item[]): Edit {
  const link = wikiLinkText(item, items);
  const rest = text.slice(caret);
  const after = rest.startsWith("]]") ? rest.slice(2) : rest;
  return { text: text.slice(0, start) + link + after, caret: start + link.length };
}
