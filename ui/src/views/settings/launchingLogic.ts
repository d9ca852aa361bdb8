// The launching pane's rules, apart from React: its text fields and the terminal's hint.
import type { DetectedTools } from "../../wire/records";
import type { Choice } from "../../widgets/terminalChoices";

export type TextKey = "editorPath" | "codexCommand" | "codexArgs" | "claudeCommand" | "claudeArgs";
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
