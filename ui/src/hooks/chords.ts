// Two-key chords in the manner of a text editor: "g", then a letter.
import type { View } from "../store/types";

export const CHORD_WINDOW_MS = 800;

export interface PendingKey {
  key: string;
  at: number;
}

export interface ChordResult {
  pending: PendingKey | null;
  chord: string | null;
}

export function chordStep(
  pending: PendingKey | null,
  key: string,
  now: number,
  window = CHORD_WINDOW_MS,
): ChordResult {
  if (pending && now - pending.at <= window) return { pending: null, chord: pending.key + key };
  if (key === "g") return { pending: { key, at: now }, chord: null };
  return { pending: null, chord: null };
}

export const CHORDS: Record<string, { view: View; label: string }> = {
  gt: { view: "today", label: "Today" },
  gp: { view: "projects", label: "Projects" },
  gn: { view: "notes", label: "Notes" },
  gs: { view: "stickies", label: "Sticky notes" },
  gf: { view: "folders", label: "Folders" },
  gl: { view: "vault", label: "Lockbox" },
  gb: { view: "subs", label: "Subscriptions" },
  ga: { view: "agents", label: "Agents" },
  gk: { view: "skills", label: "Skills" },
};

/** "g g" selects the first row of the list in view; lists listen for this. */
export const CHORD_EVENT = "vesk:chord";
