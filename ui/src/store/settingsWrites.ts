// The settings as the page holds them, their saves one at a time, and the look: changed at once,
// saved a moment later, and left off the page while a preview is on screen.
import { api } from "../bridge/api";
import { normalizeAppearance } from "../look/normalize";
import { defaultSettings, normalizeSettings } from "../wire/settings";
import type { Settings } from "./types";
import { failing, type SliceOps, type SliceState } from "./slice";

export const APPEARANCE_SAVE_MS = 450;

// The settings write in flight, if any, and the number of the last `saveSettings` made.
let settingsSaves: Promise<void> | null = null;
let settingsRound = 0;
let appearanceTimer: ReturnType<typeof setTimeout> | null = null;

/**
 * Every settings write, one at a time in the order made: writes side by side (a number typed key
 * by key, a look saved during another save) could land in any order and leave an older one stored.
 */
function writeSettings(settings: Settings): ReturnType<typeof api.saveSettings> {
  const turn = settingsSaves ? settingsSaves.then(() => api.saveSettings(settings)) : api.saveSettings(settings);
  const settled = turn.then(() => {}, () => {});
  settingsSaves = settled;
  void settled.then(() => { if (settingsSaves === settled) settingsSaves = null; });
  return turn;
}

export const settingsState: SliceState<"settings" | "previewing"> = () => ({
  settings: defaultSettings(),
  previewing: false,
});

export const settingsOps: SliceOps<"saveSettings" | "setAppearance" | "setPreviewing"> = (set, get) => {
  const fail = failing(get);
  return {
    async saveSettings(changes) {
      const old = get().settings;
      const next = { ...old, ...changes };
      set({ settings: next });
      const round = ++settingsRound;
      const turn = writeSettings(next);
      try {
        const reply = await turn;
        // A later save is on its way; its reply brings the settings as they end up.
        if (round === settingsRound) set({ settings: { ...normalizeSettings(reply), appearance: get().settings.appearance } });
        if ("autoLockMinutes" in changes) get().setVault(await api.vaultStatus());
      } catch (error) {
        // The look may have changed meanwhile; it has its own save.
        if (round === settingsRound) set({ settings: { ...old, appearance: get().settings.appearance } });
        fail(error);
      }
    },

    setAppearance(change) {
      const current = get().settings.appearance;
      const next = normalizeAppearance(
        typeof change === "function" ? change(current) : { ...current, ...change },
      );
      set({ settings: { ...get().settings, appearance: next } });
      if (appearanceTimer) clearTimeout(appearanceTimer);
      appearanceTimer = setTimeout(() => {
        appearanceTimer = null;
        writeSettings(get().settings).catch(fail);
      }, APPEARANCE_SAVE_MS);
    },

    setPreviewing(on) {
      set({ previewing: on });
    },
  };
};

/** Calls off the look's pending save and forgets the write in flight. */
export function resetSettingsWrites(): void {
  if (appearanceTimer) clearTimeout(appearanceTimer);
  appearanceTimer = null;
  settingsSaves = null;
}
