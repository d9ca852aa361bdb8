// The settings the finder knows, and the search over them.
import { paneInfo, type PaneId } from "./panes";

export interface SettingRow {
  label: string;
  pane: PaneId;
  /** The settings block inside the pane (the element "set-" + block). */
  block: string;
  /** Extra search terms. */
  words: string;
}

const row = (label: string, pane: PaneId, block: string, words: string): SettingRow => ({ label, pane, block, words });

export const SETTINGS_INDEX: readonly SettingRow[] = [
  row("Start from a look", "appearance", "looks", "preset style classic frosted acrylic night shift paper minimal tea garden"),
  row("Theme", "appearance", "theme", "colours colors palette"),
  row("Light or dark", "appearance", "theme", "mode dark light system night morning prep after service"),
  row("Accent colour", "appearance", "accent", "color highlight hex copper"),
  row("Fonts", "appearance", "type", "type typeface headings interface code mono serif"),
  row("Your name", "appearance", "name", "greeting hello good morning"),
  row("Glass panels", "glass", "panels", "surface solid acrylic blur opacity saturation sheen gloss noise tint edge frosted translucent transparent"),
  row("Rendering", "glass", "panels", "fast quality performance lag stutter scroll smooth blur off linux"),
  row("Background", "glass", "background", "wallpaper picture image photo gradient mesh aurora dots grid"),
  row("Window material", "glass", "window", "mica acrylic tabbed blur windows effect desktop"),
  row("Title bar", "glass", "window", "native custom decorations frame"),
  row("Window buttons", "glass", "window", "minimize minimise maximize maximise close controls"),
  row("Home layout", "home", "home-layout", "dashboard today service bento focus launcher board timeline start screen"),
  row("Home widgets", "home", "widgets", "clock quick note rail stations pinned due renewals notes lockbox counts"),
  row("Corner radius", "layout", "shape", "round rounded corners square"),
  row("Density", "layout", "shape", "compact cozy roomy spacing padding"),
  row("Interface size", "layout", "shape", "zoom scale bigger smaller text size"),
  row("Motion", "layout", "feel", "animation animations reduced movement"),
  row("Paper grain", "layout", "feel", "texture noise"),
  row("Tickets", "layout", "tickets", "paper glass tilt crooked sessions"),
  row("Sidebar", "layout", "sidebar", "compact icons only hide entries navigation rail menu"),
  row("Terminal", "launching", "open", "windows terminal powershell cmd gnome console konsole kitty alacritty wezterm ghostty foot"),
  row("Code editor", "launching", "open", "vs code vscode cursor windsurf zed sublime"),
  row("Claude command", "launching", "claude", "cli path claude code"),
  row("Extra arguments", "launching", "claude", "args flags model opus"),
  row("Lock the lockbox after", "lockbox", "lockbox", "auto lock timeout minutes idle"),
  row("Clear copied passwords", "lockbox", "lockbox", "clipboard"),
  row("Master password", "lockbox", "lockbox", "change password"),
  row("App lock", "security", "security", "password pin quick unlock encrypt encryption remember device keyring"),
  row("Privacy", "security", "security", "screenshot screen sharing capture blur background"),
  row("Quick access", "security", "security", "logins popup shortcut import passwords"),
  row("Global shortcut", "everyday", "desktop", "summon hotkey keyboard show hide wayland"),
  row("Close to tray", "everyday", "desktop", "tray system background quit"),
  row("Currency", "everyday", "money", "money subscriptions"),
  row("Keyboard shortcuts", "everyday", "keys", "keys hotkeys"),
  row("Database", "data", "data", "file size folder sqlite"),
  row("Back up", "data", "data", "backup export save copy"),
  row("Custom CSS", "advanced", "css", "style stylesheet tinker code"),
  row("Share a look", "advanced", "share", "look code copy paste import export"),
  row("Reset appearance", "advanced", "start-over", "defaults factory"),
  row("Run setup again", "advanced", "start-over", "onboarding welcome first run"),
  row("Version", "about", "about", "about update platform data folder"),
  row("This computer", "about", "system", "webview webgl backdrop filter support renderer linux windows"),
  row("Updates", "about", "updates", "update new version check automatically restart"),
  row("Export a backup", "backup", "export", "backup save file veskbk password sealed encrypted"),
  row("Restore from a backup", "backup", "restore", "backup import replace bring back"),
  row("Keep a copy", "backup", "keep", "backup folder sync automatic hourly daily every change copies keep dropbox onedrive"),
];

export const MAX_RESULTS = 8;

/**
 * The rows holding every word of the query (label, words and pane title, as substrings), best first:
 * the label starting with the first word, then holding it, then the rest; index order within each.
 */
export function findSettings(query: string): SettingRow[] {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length === 0) return [];
  const first = words[0]!;
  const scored: { row: SettingRow; score: number }[] = [];
  for (const r of SETTINGS_INDEX) {
    const label = r.label.toLowerCase();
    const text = `${label} ${r.words} ${paneInfo(r.pane).title.toLowerCase()}`;
    if (!words.every((w) => text.includes(w))) continue;
    scored.push({ row: r, score: label.startsWith(first) ? 0 : label.includes(first) ? 1 : 2 });
  }
  // Array.prototype.sort is stable, so index order holds within a score.
  scored.sort((a, b) => a.score - b.score);
  return scored.slice(0, MAX_RESULTS).map((s) => s.row);
}

/** What the live region says while the box holds text. */
export function foundText(count: number): string {
  return `${count === 0 ? "No" : count} setting${count === 1 ? "" : "s"} found`;
}
