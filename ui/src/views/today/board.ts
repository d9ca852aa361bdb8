// The board's columns of stations by status, its summary line and the texts of a move.
import { folderKey } from "../../format/paths";
import type { SessionSummary } from "../../wire/records";
import type { Station } from "./homeData";
import { plainCount } from "./homeData";

export interface BoardColumn {
  status: "active" | "paused" | "shipped";
  label: string;
  empty: string;
}

export const BOARD_COLUMNS: BoardColumn[] = [
  { status: "active", label: "Active", empty: "Nothing on the stove." },
  { status: "paused", label: "Paused", empty: "Nothing on the back burner." },
  { status: "shipped", label: "Shipped", empty: "Nothing out the door yet." },
];

/** A station's status and what the move list shows for it. */
export const MOVES: { status: string; label: string; option: string }[] = [
  ...BOARD_COLUMNS.map((c) => ({ status: c.status, label: c.label, option: c.label })),
  { status: "archived", label: "Archived", option: "Archive" },
];

/** The stations of each column, in the order given; a station of any other status is in none. */
export function boardColumns(stations: Station[]): Station[][] {
  return BOARD_COLUMNS.map((c) => stations.filter((s) => s.status === c.status));
}

export function boardLine(stations: Station[]): string {
  const columns = boardColumns(stations);
  const parts = BOARD_COLUMNS.map((c, i) => `${columns[i].length} ${c.label.toLowerCase()}`);
  return `${plainCount(stations.length, "station")} on the board · ${parts.join(" · ")}`;
}

/** The newest session run in the folder, among the sessions given (newest first). */
export function newestSessionIn(path: string | null, sessions: SessionSummary[] | null): SessionSummary | null {
  if (!path || !sessions) return null;
  const key = folderKey(path);
  let best: SessionSummary | null = null;
  for (const s of sessions) {
    if (!s.cwd || folderKey(s.cwd) !== key) continue;
    if (!best || s.updatedAt > best.updatedAt) best = s;
  }
  return best;
}

export function ticketsText(n: number): string {
  return n === 0 ? "No tickets" : plainCount(n, "ticket");
}

export function moveText(title: string, status: string): string {
  if (status === "archived") return `Archived ${title}. It's still in Projects.`;
  const label = MOVES.find((m) => m.status === status)?.label ?? status;
  return `Moved ${title} to ${label}`;
}
