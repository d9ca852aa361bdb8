// What the look settings call the home layouts, widgets, navigation entries
// and wallpaper packs.
import type { NavId, WidgetId } from "./vocabulary";
import type { Appearance } from "./appearance";

type Home = Appearance["home"];

export const HOMES: ReadonlyArray<{ id: Home; name: string; blurb: string; widgets: WidgetId[] }> = [
  { id: "service", name: "Service", blurb: "Greeting, the ticket rail, stations and what's due. The classic.", widgets: ["capture", "rail", "stations", "due", "notes"] },
  { id: "bento", name: "Bento", blurb: "A grid of glass tiles you can switch on and off.", widgets: ["clock", "capture", "rail", "lockbox", "stations", "due", "notes", "pinned", "stats"] },
  { id: "focus", name: "Focus", blurb: "A big clock, one thing to pick up, and nothing else.", widgets: ["clock", "capture", "stations"] },
  { id: "launcher", name: "Launcher", blurb: "Search first, with your projects and folders laid out like apps.", widgets: ["rail"] },
  { id: "board", name: "Board", blurb: "Projects in columns by status, with tickets and renewals.", widgets: ["due"] },
  { id: "timeline", name: "Timeline", blurb: "Everything that happened and is coming up, in one stream.", widgets: ["due"] },
];

export const WIDGETS: ReadonlyArray<{ id: WidgetId; name: string; blurb: string }> = [
  { id: "clock", name: "Clock", blurb: "Time and date" },
  { id: "capture", name: "Quick note", blurb: "Jot something down" },
  { id: "rail", name: "Ticket rail", blurb: "Recent Claude sessions" },
  { id: "stations", name: "Stations", blurb: "Your projects with open-here buttons" },
  { id: "pinned", name: "Pinned", blurb: "Everything you've pinned" },
  { id: "due", name: "Due soon", blurb: "Renewals and monthly burn" },
  { id: "notes", name: "Recent notes", blurb: "Latest edits" },
  { id: "lockbox", name: "Lockbox", blurb: "Lock state and quick open" },
  { id: "stats", name: "Counts", blurb: "How much is in your inventory" },
];

export const NAV_ENTRIES: ReadonlyArray<{ id: NavId; label: string; hint: string }> = [
  { id: "projects", label: "Projects", hint: "Folders with Claude and Codex sessions" },
  { id: "notes", label: "Notes", hint: "Markdown notes" },
  { id: "stickies", label: "Sticky notes", hint: "Small reminders" },
  { id: "folders", label: "Folders", hint: "Shortcuts to places on disk" },
  { id: "vault", label: "Lockbox", hint: "Logins and secrets" },
  { id: "subs", label: "Subscriptions", hint: "Renewals and monthly cost" },
  { id: "claude", label: "Agents", hint: "Claude and Codex sessions" },
  { id: "skills", label: "Skills", hint: "Skills and instructions across agents" },
  { id: "pinned", label: "Pinned", hint: "Your pinned items" },
  { id: "bin", label: "Recycle bin", hint: "The bin button by Settings" },
];

export const PACKS: ReadonlyArray<{ id: string; name: string }> = [
  { id: "linen", name: "Linen" },
  { id: "terrazzo", name: "Terrazzo" },
  { id: "marble", name: "Marble" },
  { id: "pans", name: "Copper pans" },
  { id: "flour", name: "Flour dust" },
  { id: "tiles", name: "Tiles" },
  { id: "midnight", name: "Midnight kitchen" },
  { id: "morning", name: "Morning light" },
];
