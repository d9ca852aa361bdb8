// The settings as the page holds them: native defaults, with the look always normalised.
import { defaultAppearance } from "../look/appearance";
import { normalizeAppearance } from "../look/normalize";
import type { Settings } from "./items";

export function defaultSettings(): Settings {
  return {
    theme: "system",
    terminal: "auto",
    editorPath: "",
    claudeCommand: "claude",
    claudeArgs: "",
    codexCommand: "codex",
    codexArgs: "",
    autoLockMinutes: 10,
    clipboardClearSeconds: 30,
    currency: "",
    shortcut: "Ctrl+Alt+M",
    shortcutEnabled: true,
    quickShortcut: "Ctrl+Shift+Space",
    quickEnabled: true,
    closeToTray: false,
    fxRates: {},
    appearance: defaultAppearance(),
    onboarded: false,
    backupFolder: null,
    backupEvery: "change",
    backupKeep: 10,
    backupEncrypted: false,
    autoUpdate: true,
  };
}

export function normalizeSettings(value: unknown): Settings {
  const given = typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
  return {
    ...defaultSettings(),
    ...given,
    appearance: normalizeAppearance(given.appearance),
  } as Settings;
}
