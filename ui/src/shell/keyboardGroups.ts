// Every key the app answers to, as the keyboard card lists them.
import { CHORDS } from "../hooks/chords";

export interface KeyRow {
  keys: string[][];
  joiner?: string;
  does: string;
}

export interface KeyGroup {
  title: string;
  note?: string;
  rows: KeyRow[];
}

const row = (keys: string, does: string, joiner?: string): KeyRow => ({
  keys: keys.split(" / ").map((combo) => combo.split(" ")),
  does,
  joiner,
});

export const KEY_GROUPS: KeyGroup[] = [
  {
    title: "Global",
    rows: [
      row("Ctrl K", "Find anything, or type > for actions only"),
      row("Ctrl N", "New note"),
      row("Ctrl ,", "Settings"),
      row("Ctrl 1 / Ctrl 7", "Today, Projects, Notes, Folders, Lockbox, Subscriptions, Claude", "to"),
      row("Ctrl Shift L", "Lock the lockbox"),
      row("Alt ←", "Back"),
      row("?", "This card"),
      row("Esc", "Close whatever is open"),
    ],
  },
  {
    title: "Go to",
    note: "Press g, then a letter within a moment.",
    rows: Object.entries(CHORDS).map(([chord, { label }]) => row(`g ${chord.slice(1)}`, label)),
  },
  {
    title: "Lists",
    note: "Works on every list: projects, notes, stickies, folders, logins, subscriptions, the bin and tickets.",
    rows: [
      row("j / k", "Next, previous (↓ ↑ when the list has focus)"),
      row("g g / G", "First, last"),
      row("Enter / o", "Open"),
      row("e", "Edit"),
      row("Delete", "Delete (asks first where it matters)"),
      row("/", "Jump to the search field"),
    ],
  },
  {
    title: "In a view",
    rows: [
      row("Ctrl E", "Notes: switch between writing and reading"),
      row("c", "Lockbox: copy the selected password"),
      row("Enter", "Recycle bin: restore the selected item"),
      row("h / l", "Ticket rail: move along the rail (← → too)"),
      row("Ctrl S", "Save a memory or skill file"),
    ],
  },
];
