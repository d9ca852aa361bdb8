// The launcher's tiles and its search.
import { matchScore } from "../../markdown/matchScore";
import { displayTitle } from "../../markdown/itemWords";
import type { Item, Route } from "../../store/types";
import type { Station } from "./homeData";

export const TONES = ["accent", "herb", "saffron", "tomato", "ink"] as const;
export type Tone = (typeof TONES)[number];

export function toneOf(title: string): Tone {
  let h = 0;
  for (let i = 0; i < title.length; i++) h = (Math.imul(h, 31) + title.charCodeAt(i)) >>> 0;
  return TONES[h % 5];
}

export type TileAction =
  | { do: "route"; route: Route }
  | { do: "reveal"; path: string }
  | { do: "newNote"; title: string }
  | { do: "linkFolder" }
  | { do: "lock" };

export type TileGroup = "Stations" | "Pantry shelves" | "Actions";

export interface Tile {
  id: string;
  group: TileGroup;
  title: string;
  subtitle: string;
  path: string | null;
  tone: Tone;
  mark: string;
  keywords: string;
  verb: string;
  action: TileAction;
  fire: boolean;
}

export interface LauncherContext {
  stations: Station[];
  items: Item[];
  fileManager: string;
  vault: { initialized: boolean; unlocked: boolean };
}

function folderPath(item: Item): string | null {
  const p = item.data.path;
  return typeof p === "string" && p.trim() !== "" ? p : null;
}

function action(title: string, subtitle: string, verb: string, keywords: string, act: TileAction): Tile {
  return { id: `action:${title}`, group: "Actions", title, subtitle, path: null, tone: "accent", mark: "", keywords, verb, action: act, fire: false };
}

export function launcherTiles({ stations, items, fileManager, vault }: LauncherContext): Tile[] {
  const out: Tile[] = stations.map((s) => {
    const title = displayTitle(s.item);
    return {
      id: s.item.id,
      group: "Stations",
      title,
      subtitle: s.path ?? "",
      path: s.path,
      tone: toneOf(title),
      mark: (title.charAt(0) || "?").toUpperCase(),
      keywords: [...s.item.tags, "project", s.status].join(" "),
      verb: "open the station",
      action: { do: "route", route: { view: "project", id: s.item.id } },
      fire: s.path !== null,
    };
  });
  const folders = items.filter((it) => it.kind === "folder" && !it.archived)
    .sort((a, b) => Number(b.pinned) - Number(a.pinned) || displayTitle(a).localeCompare(displayTitle(b)));
  for (const f of folders) {
    const path = folderPath(f);
    out.push({
      id: f.id,
      group: "Pantry shelves",
      title: displayTitle(f),
      subtitle: path ?? "",
      path,
      tone: "ink",
      mark: "",
      keywords: [...f.tags, "folder"].join(" "),
      verb: `open it in ${fileManager}`,
      action: path ? { do: "reveal", path } : { do: "route", route: { view: "folders", id: f.id } },
      fire: path !== null,
    });
  }
  out.push(
    action("New note", "Ctrl N", "start a note", "write jot", { do: "newNote", title: "" }),
    action("New project", "A folder you work in", "start a project", "", { do: "route", route: { view: "projects", tab: "new" } }),
    action("Link a folder", "A shortcut on the shelf", "link a folder", "", { do: "linkFolder" }),
    vault.unlocked
      ? action("Lock the lockbox", "It's open now", "lock it", "vault password", { do: "lock" })
      : action("Lockbox", vault.initialized ? "Locked" : "Not set up yet", "open the lockbox", "vault password login", { do: "route", route: { view: "vault" } }),
    action("Subscriptions", "What renews when", "open subscriptions", "money bills", { do: "route", route: { view: "subs" } }),
    action("Agents", "Claude and Codex sessions", "open Claude", "sessions skills", { do: "route", route: { view: "agents" } }),
    action("Import from Claude", "Projects from your history", "import projects", "claude history projects", { do: "route", route: { view: "projects", tab: "import" } }),
    action("Settings", "Ctrl ,", "open settings", "preferences appearance theme", { do: "route", route: { view: "settings" } }),
  );
  return out;
}

export function noteTile(query: string): Tile {
  return {
    id: "new-note-query",
    group: "Actions",
    title: `New note “${query}”`,
    subtitle: "Start a note with this title",
    path: null,
    tone: "saffron",
    mark: "",
    keywords: "",
    verb: "start the note",
    action: { do: "newNote", title: query },
    fire: false,
  };
}

/** Tiles matching the query, best first, with the new-note tile last; all tiles for a blank query. */
export function searchTiles(tiles: Tile[], query: string): Tile[] {
  const q = query.trim();
  if (q === "") return tiles;
  const scored = tiles
    .map((t, i) => ({ t, i, s: matchScore(q, `${t.title} ${t.subtitle} ${t.keywords}`) }))
    .filter((x) => x.s >= 0)
    .sort((a, b) => b.s - a.s || a.i - b.i)
    .map((x) => x.t);
  return [...scored, noteTile(q)];
}

export function tileKind(tile: Tile): string {
  if (tile.group === "Stations") return "Project";
  if (tile.group === "Pantry shelves") return "Folder";
  return "Action";
}

export function tileLabel(tile: Tile): string {
  const sub = tile.group === "Actions" || !tile.subtitle ? "" : `, ${tile.subtitle}`;
  return `${tile.title}${sub}. Enter to ${tile.verb}${tile.fire ? ", Control Enter to fire Claude" : ""}.`;
}

export function isNoteTile(tile: Tile): boolean {
  return tile.id === "new-note-query";
}

/** The heading over searched tiles. */
export function searchHeading(query: string, results: Tile[]): string {
  return results.length > 1 ? "Best matches" : `Nothing called “${query.trim()}”`;
}

/** What the polite live region says about the results and the highlighted tile. */
export function resultsText(results: Tile[], highlighted: Tile | null): string {
  const n = results.filter((t) => !isNoteTile(t)).length;
  const next = highlighted ? `Enter to ${highlighted.verb}: ${highlighted.title}.` : "";
  return `${n} matches. ${next}`.trim();
}

/** A key that types one character: no Ctrl, Meta or Alt. */
export function typedCharacter(e: { key: string; ctrlKey: boolean; metaKey: boolean; altKey: boolean }): string | null {
  if (e.ctrlKey || e.metaKey || e.altKey) return null;
  return [...e.key].length === 1 ? e.key : null;
}
