// The six home layouts and the widgets each one honours.
import type { WidgetId } from "../../look/vocabulary";

export type LayoutId = "service" | "bento" | "focus" | "launcher" | "board" | "timeline";

export interface LayoutSpec {
  id: LayoutId;
  name: string;
  blurb: string;
  widgets: WidgetId[];
}

export const LAYOUTS: LayoutSpec[] = [
  { id: "service", name: "Service", blurb: "Greeting, the ticket rail, stations and what's due. The classic.", widgets: ["capture", "rail", "stations", "due", "notes"] },
  { id: "bento", name: "Bento", blurb: "A grid of glass tiles you can switch on and off.", widgets: ["clock", "capture", "rail", "lockbox", "stations", "due", "notes", "pinned", "stats"] },
  { id: "focus", name: "Focus", blurb: "A big clock, one thing to pick up, and nothing else.", widgets: ["clock", "capture", "stations"] },
  { id: "launcher", name: "Launcher", blurb: "Search first, with your projects and folders laid out like apps.", widgets: ["rail"] },
  { id: "board", name: "Board", blurb: "Projects in columns by status, with tickets and renewals.", widgets: ["due"] },
  { id: "timeline", name: "Timeline", blurb: "Everything that happened and is coming up, in one stream.", widgets: ["due"] },
];

export const WIDGETS: Record<WidgetId, { name: string; blurb: string }> = {
  clock: { name: "Clock", blurb: "Time and date" },
  capture: { name: "Quick note", blurb: "Jot something down" },
  rail: { name: "Ticket rail", blurb: "Recent Claude sessions" },
  stations: { name: "Stations", blurb: "Your projects with open-here buttons" },
  pinned: { name: "Pinned", blurb: "Everything you've pinned" },
  due: { name: "Due soon", blurb: "Renewals and monthly burn" },
  notes: { name: "Recent notes", blurb: "Latest edits" },
  lockbox: { name: "Lockbox", blurb: "Lock state and quick open" },
  stats: { name: "Counts", blurb: "How much is in your inventory" },
};

export function layoutOf(home: string): LayoutSpec {
  return LAYOUTS.find((l) => l.id === home) ?? LAYOUTS[0];
}
