// The quick-access and sticky-note windows wear the stored look once, as they
// load; they have no look settings of their own to follow. A window made while
// the program is still starting asks again until the native side answers.
import { api } from "../bridge/api";
import { normalizeAppearance } from "../look/normalize";
import { applyLook } from "./applyLook";

export const NOT_READY = "Vesk isn't ready yet.";
const TRIES = 40;
const PAUSE_MS = 250;

export async function applyStoredLook(wait = (ms: number) => new Promise((r) => setTimeout(r, ms))): Promise<boolean> {
  for (let attempt = 1; ; attempt++) {
    try {
      const settings = (await api.settings()) as { appearance?: unknown } | null;
      applyLook(normalizeAppearance(settings?.appearance));
      return true;
    } catch (error) {
      // Any other failure leaves the style sheet's default look.
      if (error !== NOT_READY || attempt >= TRIES) return false;
      await wait(PAUSE_MS);
    }
  }
}
