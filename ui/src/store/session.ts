// The start, the app lock and the lockbox's state: what the main window knows of the program.
import { api } from "../bridge/api";
import { clearAgentFilesMemo } from "../bridge/agentFilesMemo";
import { clearSiteIcons } from "../bridge/siteIcons";
import { facesReady } from "../look/fonts";
import { normalizeSettings } from "../wire/settings";
import { markBoot } from "./bootMarks";
import { takeHeld } from "./items";
import { failing, type SliceOps, type SliceState } from "./slice";

// Longer than the look's faces take to load, shorter than laying text out without them.
const FACES_WAIT_MS = 150;

export const sessionState: SliceState<"ready" | "vault" | "vaultAt" | "platform" | "security"> = () => ({
  ready: false,
  vault: { initialized: false, unlocked: false, remainingMs: null },
  vaultAt: Date.now(),
  platform: "windows",
  security: null,
});

export const sessionOps: SliceOps<"init" | "setSecurity" | "lockedOut" | "setVault"> = (set, get) => {
  const fail = failing(get);
  return {
    async init() {
      try {
        const [settings, info, security] = await Promise.all([
          api.settings(),
          api.appInfo().catch(() => null),
          api.securityStatus().catch(() => null),
        ]);
        const normal = normalizeSettings(settings);
        set({
          settings: normal,
          platform: info?.platform || "windows",
          security,
        });
        markBoot("settings");
        // The look goes on with the first render: its faces load alongside the data, so that the
        // first layout finds them.
        const faces = facesReady(normal.appearance.fonts, FACES_WAIT_MS);
        if (!security?.locked) {
          await get().loadData();
          markBoot("data");
        }
        await faces;
        set({ ready: true });
        markBoot("ready");
      } catch (error) {
        set({ ready: true });
        fail(error);
      }
    },

    setSecurity(status) {
      const wasLocked = get().security?.locked === true;
      set({ security: status });
      if (status.locked && !wasLocked) get().lockedOut();
      else if (!status.locked && wasLocked) {
        const edits = takeHeld();
        // The held edits land before the items are read again.
        void (async () => {
          for (const [id, patch] of edits) await api.updateItem(id, patch).catch(fail);
          await get().loadData();
        })().catch(fail);
      }
    },

    lockedOut() {
      clearAgentFilesMemo();
      clearSiteIcons();
      const { security, confirmRequest, vault } = get();
      set({
        security: security ? { ...security, locked: true } : null,
        items: [],
        links: [],
        drawer: null,
        palette: false,
        newMenu: false,
        confirmRequest: null,
        vault: { initialized: vault.initialized, unlocked: false, remainingMs: null },
      });
      confirmRequest?.answer(false);
    },

    setVault(status) {
      if (!status.unlocked) clearSiteIcons();
      const changed = get().vault.unlocked !== status.unlocked;
      set({ vault: status, vaultAt: Date.now() });
      if (changed) api.items().then((items) => set({ items }), fail);
    },
  };
};
