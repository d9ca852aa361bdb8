// Projects without a screen: statuses, the list's chips and order, the import's
// candidates, the git strip's words and the new skill's paths.
import { baseName, folderKey, pathSeparator } from "../../format/paths";
import { charCount, cutChars, slug } from "../../format/text";
import { matchScore } from "../../markdown/matchScore";
import type { GitInfo, ProjectSessions, SessionStats } from "../../wire/records";
import type { Item } from "../../store/types";
import { projectPath } from "../../widgets/items";

export { pathSeparator } from "../../format/paths";
export { projectFolders, projectPath } from "../../widgets/items";

export const STATUSES = ["active", "paused", "shipped", "archived"] as const;
export type ProjectStatus = (typeof STATUSES)[number];
export const STATUS_LABELS: Record<ProjectStatus, string> = {
  active: "Active", paused: "Paused", shipped: "Shipped", archived: "Archived",
};

export function projectStatus(item: Pick<Item, "data">): ProjectStatus {
  const s = item.data?.status;
  return typeof s === "string" && (STATUSES as readonly string[]).includes(s) ? (s as ProjectStatus) : "active";
}

export type StatusChip = "all" | ProjectStatus;

export function statusChips(projects: Item[]): { key: StatusChip; label: string; count: number }[] {
  const counts = new Map<ProjectStatus, number>();
  for (const p of projects) counts.set(projectStatus(p), (counts.get(projectStatus(p)) ?? 0) + 1);
  return [
    { key: "all", label: "All", count: projects.length - (counts.get("archived") ?? 0) },
    ...STATUSES.map((s) => ({ key: s, label: STATUS_LABELS[s], count: counts.get(s) ?? 0 })),
  ];
}

export function lastActivity(item: Item, stats: Record<string, SessionStats> | null): number {
  const path = projectPath(item);
  const active = path && stats?.[path] ? stats[path].lastActive : 0;
  return Math.max(item.updatedAt, active);
}

/** The list as shown: the chip's projects, matched and ranked by a filter text, or pinned and newest first. */
export function listProjects(
  projects: Item[], chip: StatusChip, query: string, stats: Record<string, SessionStats> | null,
  titleOf: (item: Item) => string,
): Item[] {
  const shown = projects.filter((p) => (chip === "all" ? projectStatus(p) !== "archived" : projectStatus(p) === chip));
  if (query.trim() !== "") {
    return shown
      .map((p) => ({ p, score: matchScore(query, [titleOf(p), projectPath(p) ?? "", p.tags.join(" ")].join(" ")) }))
      .filter((x) => x.score >= 0)
      .sort((a, b) => b.score - a.score)
      .map((x) => x.p);
  }
  return [...shown].sort((a, b) =>
    Number(b.pinned) - Number(a.pinned) || lastActivity(b, stats) - lastActivity(a, stats));
}

export const RECENT_MS = 2_592_000_000;

/** History folders that aren't some project's folder already, by the folder key. */
export function importCandidates(history: ProjectSessions[], projects: Item[]): ProjectSessions[] {
  const known = new Set(projects.map(projectPath).filter((p): p is string => p !== null).map(folderKey));
  const seen = new Set<string>();
  return history.filter((h) => {
    if (!h.cwd || h.cwd.trim() === "") return false;
    const key = folderKey(h.cwd);
    if (known.has(key) || seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

export function recentlyActive(candidates: ProjectSessions[], now = Date.now()): Set<string> {
  return new Set(candidates.filter((c) => now - c.lastActive <= RECENT_MS).map((c) => c.cwd!));
}

/** A remote as a reader wants it: host and path, without the user, the scheme or ".git". */
export function shortRemote(url: string): string {
  const text = url.trim().replace(/\.git$/, "");
  const scp = /^(?:[^@/\s]+@)?([^@:/\s]+):(?!\/\/)(.+)$/.exec(text);
  if (scp) return `${scp[1]}/${scp[2]}`;
  try {
    const u = new URL(text);
    if (u.host) return `${u.host}${u.pathname}`.replace(/\/+$/, "");
  } catch {
    // neither form: shown as it is
  }
  return text;
}

export function branchChip(git: GitInfo): { text: string; tip: string } {
  if (git.branch) return { text: git.branch, tip: `On ${git.branch}` };
  const hash = git.lastCommit?.hashShort;
  return { text: hash ? `detached @ ${hash}` : "detached", tip: "HEAD is detached" };
}

export function changesChip(git: GitInfo): { text: string; tip: string } | null {
  if (git.dirty === null || git.dirty === undefined) return null;
  if (git.dirty === 0) return { text: "clean", tip: "Nothing uncommitted" };
  return { text: `${git.dirty} changed`, tip: `${git.dirty} changed or untracked` };
}

export function upstreamChip(git: GitInfo): { ahead: number; behind: number; tip: string } | { sync: true; tip: string } | null {
  const ahead = git.ahead ?? 0;
  const behind = git.behind ?? 0;
  if (ahead > 0 || behind > 0) return { ahead, behind, tip: `${ahead} ahead, ${behind} behind upstream` };
  if (git.ahead !== null && git.ahead !== undefined && git.branch) return { sync: true, tip: "Level with upstream" };
  return null;
}

export function projectSkillBase(folder: string): string {
  const sep = pathSeparator(folder);
  return `${folder.replace(/[\\/]+$/, "")}${sep}.claude${sep}skills`;
}

/** Where a skill of this name would be written under a skills folder. */
export function skillTargetPath(base: string, name: string): string {
  const sep = pathSeparator(base);
  return `${base}${sep}${slug(name) || "my-skill"}${sep}SKILL.md`;
}

export function newSkillContent(name: string): string {
  return `# ${name.trim()}\n\nDescribe the workflow here.\n`;
}

/** A note's body as one short line for a card. */
export function noteExcerpt(body: string, max = 110): string {
  const plain = body
    .replace(/```[\s\S]*?(?:```|$)/g, " ")
    .replace(/^\s{0,3}#{1,6}\s+/gm, "")
    .replace(/^\s*(?:[-*+]|\d+[.)])\s+(?:\[[ xX]\]\s+)?/gm, "")
    .replace(/\[\[([^\]|]*)(?:\|([^\]]*))?\]\]/g, (_m, a: string, b?: string) => b ?? a)
    .replace(/(\*\*|__|\*|_|~~|`)/g, "")
    .replace(/\s+/g, " ")
    .trim();
  return charCount(plain) > max ? `${cutChars(plain, max - 1).trimEnd()}…` : plain;
}

/**
 * Why a typed project folder can't be used, or null: a folder must be a full path (from "/", from
 * the home folder as "~/", or a Windows path); any other relative folder would never be found.
 */
export function folderProblem(folder: string): string | null {
  const t = folder.trim();
  if (t === "" || t.startsWith("/") || t === "~" || t.startsWith("~/")) return null;
  if (/^[A-Za-z]:[\\/]/.test(t) || t.startsWith("\\\\")) return null;
  return `${t} isn't a full path to a folder. Start it with / or ~/.`;
}

export function newProjectTitle(name: string, folder: string): string {
  return name.trim() || baseName(folder.trim());
}
