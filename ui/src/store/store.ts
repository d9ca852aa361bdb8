// The main window's one store, composed of one slice per concern: the items and their writes
// (items.ts), the start and the locks (session.ts), the settings and the look (settingsWrites.ts),
// where the window is (routing.ts), the toasts (toasts.ts) and what opens over the views
// (dialogs.ts); its fields and operations are listed in state.ts. Only this module reaches the state
// library.
import { create } from "zustand";
import { dialogsOps, dialogsState } from "./dialogs";
import { itemsOps, itemsState, resetItems } from "./items";
import { routingOps, routingState } from "./routing";
import { sessionOps, sessionState } from "./session";
import { resetSettingsWrites, settingsOps, settingsState } from "./settingsWrites";
import { resetToasts, toastsOps, toastsState } from "./toasts";
import type { Store, StoreState } from "./state";

function initialState(): StoreState {
  return {
    ...sessionState(),
    ...itemsState(),
    ...settingsState(),
    ...routingState(),
    ...toastsState(),
    ...dialogsState(),
  };
}

export const useStore = create<Store>()((set, get) => ({
  ...initialState(),
  ...sessionOps(set, get),
  ...itemsOps(set, get),
  ...settingsOps(set, get),
  ...routingOps(set, get),
  ...toastsOps(set, get),
  ...dialogsOps(set, get),
}));

/** Back to the starting state; for tests and a full reload of the page's state. */
export function resetStore(): void {
  resetSettingsWrites();
  resetToasts();
  resetItems();
  useStore.setState(initialState());
}

export type { Store, StoreOps, StoreState } from "./state";
export { APPEARANCE_SAVE_MS } from "./settingsWrites";
export { changesOnTheirWay } from "./items";
export { itemPath, linkedIds } from "./itemEdits";
export { TOAST_MS, UPDATE_TOAST_ID } from "./toasts";
