// Which pane a route's tab names, and which pane the page shows.
import { PANES, type PaneId } from "./panes";

const ALIASES: Readonly<Record<string, PaneId>> = {
  look: "appearance", looks: "appearance", theme: "appearance", themes: "appearance", accent: "appearance",
  fonts: "appearance", type: "appearance",
  background: "glass", wallpaper: "glass", surface: "glass", window: "glass", titlebar: "glass",
  dashboard: "home", widgets: "home",
  motion: "layout", shape: "layout", sidebar: "layout",
  terminal: "launching", editor: "launching", claude: "launching",
  vault: "lockbox", password: "lockbox",
  privacy: "security", lock: "security",
  shortcut: "everyday", shortcuts: "everyday", keys: "everyday", tray: "everyday",
  backup: "backup", backups: "backup", restore: "backup",
  update: "about", updates: "about", version: "about",
  css: "advanced", share: "advanced", setup: "advanced",
};

/** The pane a route tab names: a pane id or an alias, any case; null when it names none. */
export function paneOfTab(tab: string | null | undefined): PaneId | null {
  if (!tab) return null;
  const key = tab.trim().toLowerCase();
  const pane = PANES.find((p) => p.id === key);
  if (pane) return pane.id;
  return Object.hasOwn(ALIASES, key) ? ALIASES[key]! : null;
}

/** The route's pane when its tab names one, else the pane shown last. */
export function paneToShow(tab: string | null | undefined, last: PaneId): PaneId {
  return paneOfTab(tab) ?? last;
}

/** The tab a key press inside the tab bar moves to, or null for keys the bar leaves alone. */
export function tabAfterKey(key: string, index: number, count: number): number | null {
  if (count <= 0) return null;
  switch (key) {
    case "ArrowRight": return (index + 1) % count;
    case "ArrowLeft": return (index - 1 + count) % count;
    case "Home": return 0;
    case "End": return count - 1;
    default: return null;
  }
}
