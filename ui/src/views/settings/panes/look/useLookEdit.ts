// What every look pane needs: the stored look, a way to change it, and the platform.
import type { LookChange } from "../../../../appearance/lookControls";
import type { Appearance } from "../../../../look/appearance";
import { useStore } from "../../../../store/store";

const change = (c: LookChange) => useStore.getState().setAppearance(c);

export function useLookEdit(): { look: Appearance; change: (c: LookChange) => void; platform: string } {
  const look = useStore((s) => s.settings.appearance);
  const platform = useStore((s) => s.platform);
  return { look, change, platform };
}

/** Sets a whole look and offers to put back the one before. */
export function applyWithUndo(next: Partial<Appearance>, text: string | null): void {
  const store = useStore.getState();
  const before = store.settings.appearance;
  store.setAppearance(next);
  if (text) store.toast(text, "info", { label: "Undo", run: () => useStore.getState().setAppearance(before) });
}
