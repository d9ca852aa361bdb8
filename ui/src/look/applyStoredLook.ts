// The quick-access and sticky-note windows wear the look once, as their
// settings load; they have no look settings of their own to follow.
import { api } from "../shell/api";
import { normalizeAppearance } from "./normalize";
import { applyLook } from "./applyLook";

export async function applyStoredLook(): Promise<void> {
  try {
    const settings = (await api.settings()) as { appearance?: unknown } | null;
    applyLook(normalizeAppearance(settings?.appearance));
  } catch {
    // Without settings the window keeps the default look of the style sheet.
  }
}
