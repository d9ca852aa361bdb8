// The agents view's filters and its sessions gathered by folder.
import { folderKey } from "../../format/paths";
import type { SessionSummary } from "../../wire/records";
import type { Item } from "../../store/types";
import { projectsByFolder } from "../../widgets/projectTitle";

export type ProviderFilter = "all" | "claude" | "codex";
export type HistoryFilter = "active" | "all" | "archived";

export const RECENT_LIMIT = 400;

export function filterSessions(sessions: SessionSummary[], provider: ProviderFilter, history: HistoryFilter): SessionSummary[] {
  return sessions.filter((s) => {
    const p = s.provider === "codex" ? "codex" : "claude";
    if (provider !== "all" && p !== provider) return false;
    if (history === "active") return !s.archived;
    if (history === "archived") return s.archived === true;
    return true;
  });
}

export interface FolderRow {
  cwd: string;
  count: number;
  last: number;
}

/** One row per folder key, worker sessions counted too, newest first. */
export function folderRows(sessions: SessionSummary[]): FolderRow[] {
  const rows = new Map<string, FolderRow>();
  for (const s of sessions) {
    if (!s.cwd || s.cwd.trim() === "") continue;
    const key = folderKey(s.cwd);
    const row = rows.get(key);
    if (row) {
      row.count += 1;
      row.last = Math.max(row.last, s.updatedAt);
    } else {
      rows.set(key, { cwd: s.cwd, count: 1, last: s.updatedAt });
    }
  }
  return [...rows.values()].sort((a, b) => b.last - a.last);
}

export function projectOfFolder(items: Item[], cwd: string | null | undefined): Item | null {
  if (!cwd) return null;
  return projectsByFolder(items).get(folderKey(cwd)) ?? null;
}
