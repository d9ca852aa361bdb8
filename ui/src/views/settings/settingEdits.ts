// The settings edit rule for text fields: typed text is held until the field is left, then that key
// alone is saved when it differs from the stored value.
import type { Settings } from "../../store/types";

/** Edited, not yet saved text values, by settings key. */
export type Edited = Partial<Record<keyof Settings, string>>;

function storedText(stored: Partial<Settings>, key: keyof Settings): string {
  const saved = stored[key];
  return typeof saved === "string" ? saved : "";
}

/** What a text field shows: its edited value, else the stored one. */
export function shownValue(edited: Edited, stored: Partial<Settings>, key: keyof Settings): string {
  return edited[key] ?? storedText(stored, key);
}

/** The change to save when a field is left: only its own key, and only when it differs from the stored value. */
export function changeOnLeave(edited: Edited, stored: Partial<Settings>, key: keyof Settings): Partial<Settings> | null {
  const typed = edited[key];
  if (typed === undefined || typed === storedText(stored, key)) return null;
  return { [key]: typed } as Partial<Settings>;
}

export function withoutEdit(edited: Edited, key: keyof Settings): Edited {
  if (!(key in edited)) return edited;
  const rest = { ...edited };
  delete rest[key];
  return rest;
}
