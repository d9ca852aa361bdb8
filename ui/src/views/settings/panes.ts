// The settings panes in order, with their groups.
export type GroupId = "look" | "kitchen" | "office";

export const GROUPS: ReadonlyArray<{ id: GroupId; name: string }> = [
  { id: "look", name: "The look" },
  { id: "kitchen", name: "The kitchen" },
  { id: "office", name: "The office" },
];

export type PaneId =
  | "appearance" | "glass" | "home" | "layout" | "launching" | "lockbox"
  | "security" | "everyday" | "data" | "advanced" | "about" | "backup";

export interface PaneInfo {
  id: PaneId;
  n: string;
  title: string;
  lede: string;
  group: GroupId;
}

export const PANES: readonly PaneInfo[] = [
  { id: "appearance", n: "01", title: "Appearance", lede: "Theme, accent and type. Everything changes as you pick, all over Vesk.", group: "look" },
  { id: "glass", n: "02", title: "Glass & background", lede: "How see-through the panels are, and what sits behind them.", group: "look" },
  { id: "home", n: "03", title: "Home", lede: "The first thing you see. Pick a layout and what it shows.", group: "look" },
  { id: "layout", n: "04", title: "Layout & motion", lede: "Corners, spacing, size, movement and the sidebar.", group: "look" },
  { id: "launching", n: "05", title: "Launching", lede: "Where projects open when you fire them.", group: "kitchen" },
  { id: "lockbox", n: "06", title: "Lockbox", lede: "When it shuts, and the password that opens it.", group: "kitchen" },
  { id: "security", n: "07", title: "Security & privacy", lede: "An optional lock for all of Vesk, and what others can see.", group: "kitchen" },
  { id: "everyday", n: "08", title: "Everyday", lede: "Shortcuts, the tray and small habits.", group: "kitchen" },
  { id: "data", n: "09", title: "Data", lede: "One file holds everything. Here's where it lives.", group: "office" },
  { id: "advanced", n: "10", title: "Advanced", lede: "Your own CSS, look codes, and starting over.", group: "office" },
  { id: "about", n: "11", title: "About", lede: "Which Vesk this is, and what this computer can do.", group: "office" },
  { id: "backup", n: "12", title: "Backup", lede: "A copy of everything, in a file you keep. Take one by hand or let Vesk keep a few.", group: "office" },
];

/** The pane of an id; an unknown id reads as the first pane. */
export function paneInfo(id: string): PaneInfo {
  return PANES.find((p) => p.id === id) ?? PANES[0]!;
}

export function groupName(id: GroupId): string {
  return GROUPS.find((g) => g.id === id)?.name ?? "";
}
