// The launching pane's rules, apart from React: the edit rule for its text fields and the terminal's hint.
import type { DetectedTools } from "../../shell/records";
import type { Settings } from "../../store/types";
import type { Choice } from "../../widgets/terminalChoices";

export type TextKey = "editorPath" | "codexCommand" | "codexArgs" | "claudeCommand" | "claudeArgs";
export type Edits = Partial<Record<TextKey, string>>;

/** A field shows what was typed into it, else what is stored. */
export function shownValue(edits: Edits, stored: Pick<Settings, TextKey>, key: TextKey): string {
  return edits[key] ?? stored[key] ?? "";
}

/** Leaving a field saves that key alone, and only when the typed text differs from the stored one. */
export function blurSave(edits: Edits, stored: Pick<Settings, TextKey>, key: TextKey): Partial<Settings> | null {
  const typed = edits[key];
  if (typed === undefined || typed === (stored[key] ?? "")) return null;
  return { [key]: typed };
}

export function withoutEdit(edits: Edits, key: TextKey): Edits {
  if (!(key in edits)) return edits;
  const rest = { ...edits };
  delete rest[key];
  return rest;
}

function labelOf(value: string, choices: readonly Choice[]): string {
  return choices.find((c) => c.value === value)?.label ?? value;
}

/**
 * The terminal a project opens in: the chosen one, or what "auto" came to when the tools were looked for
 * (only known when they were looked for under "auto" and something was found).
 */
export function opensIn(
  current: string, choices: readonly Choice[], tools: Pick<DetectedTools, "terminal"> | null, detectedUnder: string | null,
): string | null {
  if (current !== "auto") return labelOf(current, choices);
  if (!tools || detectedUnder !== "auto" || !tools.terminal || tools.terminal === "auto") return null;
  return labelOf(tools.terminal, choices);
}

/** The hint under the terminal select; Windows adds the found chip for Windows Terminal beside it. */
export function terminalHint(platform: string, terminal: string | null): string | null {
  if (!terminal) return null;
  return platform === "windows" ? `Automatic opens ${terminal}` : `Opens in ${terminal}.`;
}
