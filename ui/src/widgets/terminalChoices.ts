// The terminal setting's choices for this platform and what was found on it.
import type { DetectedTools } from "../wire/records";

export interface Choice {
  value: string;
  label: string;
}

const WINDOWS: Choice[] = [
  { value: "wt", label: "Windows Terminal" },
  { value: "cmd", label: "Command Prompt" },
  { value: "powershell", label: "Windows PowerShell" },
  { value: "pwsh", label: "PowerShell 7" },
];

const LINUX: Choice[] = [
  { value: "gnome-terminal", label: "GNOME Terminal" },
  { value: "kgx", label: "GNOME Console" },
  { value: "ptyxis", label: "Ptyxis" },
  { value: "konsole", label: "Konsole" },
  { value: "kitty", label: "kitty" },
  { value: "alacritty", label: "Alacritty" },
  { value: "wezterm", label: "WezTerm" },
  { value: "ghostty", label: "Ghostty" },
  { value: "foot", label: "foot" },
  { value: "xfce4-terminal", label: "Xfce Terminal" },
  { value: "tilix", label: "Tilix" },
  { value: "terminator", label: "Terminator" },
  { value: "xterm", label: "xterm" },
];

export function terminalChoices(
  platform: string,
  tools: Pick<DetectedTools, "terminals"> | null | undefined,
  current: string,
): Choice[] {
  // The Mac has one terminal worth naming; nothing is added there.
  if (platform === "macos") return [{ value: "auto", label: "Terminal" }];
  let choices: Choice[];
  if (platform === "windows") {
    choices = [{ value: "auto", label: "Automatic" }, ...WINDOWS];
  } else {
    const found = tools?.terminals ?? [];
    const linux = found.length > 0 ? LINUX.filter((c) => found.includes(c.value)) : LINUX;
    choices = [{ value: "auto", label: "Automatic" }, ...linux];
  }
  if (!choices.some((c) => c.value === current)) {
    const known = [...WINDOWS, ...LINUX].find((c) => c.value === current);
    choices.push({ value: current, label: `${known?.label ?? current} (not found)` });
  }
  return choices;
}
