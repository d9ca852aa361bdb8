// What the sidebar and top bar show, worked out from the store's state.
import type { Appearance } from "../look/appearance";
import type { NavId } from "../look/vocabulary";
import type { Item, ItemKind, Route, VaultStatus, View } from "../store/types";
import { displayTitle } from "../widgets/items";

export const ROUTE_TITLES: Record<View, string> = {
  today: "Today",
  projects: "Projects",
  project: "Projects",
  notes: "Notes",
  vault: "Lockbox",
  subs: "Subscriptions",
  folders: "Folders",
  claude: "Agents",
  agents: "Agents",
  skills: "Skills",
  stickies: "Sticky notes",
  bin: "Recycle bin",
  settings: "Settings",
};

export const INVENTORY: { id: NavId; view: View; label: string; kind: ItemKind; also?: View }[] = [
  { id: "projects", view: "projects", label: "Projects", kind: "project", also: "project" },
  { id: "notes", view: "notes", label: "Notes", kind: "note" },
  { id: "stickies", view: "stickies", label: "Sticky notes", kind: "sticky" },
  { id: "folders", view: "folders", label: "Folders", kind: "folder" },
  { id: "vault", view: "vault", label: "Lockbox", kind: "secret" },
  { id: "subs", view: "subs", label: "Subscriptions", kind: "subscription" },
];

export const PINNED_MAX = 10;

function activeSubscription(it: Item): boolean {
  const status = it.data?.status;
  return status === undefined || status === null || status === "" || status === "active";
}

/** Counts per kind of what isn't archived; subscriptions only when active, the lockbox only while open. */
export function navCounts(items: Item[], vaultOpen: boolean): Partial<Record<ItemKind, number>> {
  const counts: Partial<Record<ItemKind, number>> = {};
  for (const it of items) {
    if (it.archived) continue;
    if (it.kind === "subscription" && !activeSubscription(it)) continue;
    counts[it.kind] = (counts[it.kind] ?? 0) + 1;
  }
  if (!vaultOpen) delete counts.secret;
  return counts;
}

export function pinnedItems(items: Item[]): Item[] {
  return items
    .filter((it) => it.pinned && !it.archived && !it.locked)
    .map((it) => [it, displayTitle(it)] as const)
    .sort((a, b) => a[1].localeCompare(b[1]))
    .slice(0, PINNED_MAX)
    .map(([it]) => it);
}

/** "Label" or, in icons-only mode, "Label (n)" for the tooltip and name. */
export function linkName(label: string, count: number | undefined): string {
  return count && count > 0 ? `${label} (${count})` : label;
}

export interface Crumb {
  label: string;
  /** The route it opens, when it is a link. */
  to?: Route;
}

export function breadcrumbs(route: Route, items: Item[]): Crumb[] {
  const crumbs: Crumb[] = route.view === "project"
    ? [{ label: "Projects", to: { view: "projects" } }]
    : [{ label: ROUTE_TITLES[route.view] ?? "" }];
  if (route.id && route.view !== "vault") {
    const item = items.find((it) => it.id === route.id);
    if (item) crumbs.push({ label: displayTitle(item) });
  }
  return crumbs;
}

/** Window buttons show only inside the program: "show", or "auto" away from Linux. */
export function windowButtonsShown(inShell: boolean, look: Pick<Appearance, "titlebar" | "windowControls">, platform: string): boolean {
  if (!inShell || look.titlebar === "native") return false;
  return look.windowControls === "show" || (look.windowControls === "auto" && platform !== "linux");
}

export interface Chip {
  label: string;
  state: string;
  title: string;
  open: boolean;
}

function clock(ms: number): string {
  const total = Math.max(0, Math.ceil(ms / 1000));
  return `${Math.floor(total / 60)}:${String(total % 60).padStart(2, "0")}`;
}

/** The lockbox chip; elapsed is the time since the status came. */
export function lockboxChip(vault: VaultStatus, elapsed: number): Chip {
  if (!vault.initialized) return { label: "Set up lockbox", state: "locked", title: "Open the lockbox", open: false };
  if (!vault.unlocked) return { label: "Lockbox", state: "locked", title: "Open the lockbox", open: false };
  const state = vault.remainingMs !== null ? clock(vault.remainingMs - elapsed) : "open";
  return { label: "Lockbox open", state, title: "Lock the lockbox now", open: true };
}
