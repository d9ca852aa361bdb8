// The main window's one store, composed of one slice per concern: the items and their writes
// (items.ts), the start and the locks (session.ts), the settings and the look (settingsWrites.ts),
// where the window is (routing.ts), the toasts (toasts.ts) and what opens over the views
// (dialogs.ts). Only this module reaches the state library.
import { create } from "zustand";
import type { Appearance } from "../look/appearance";
import { dialogsOps, dialogsState } from "./dialogs";
import { itemsOps, itemsState, resetItems } from "./items";
import { routingOps, routingState } from "./routing";
import { sessionOps, sessionState } from "./session";
import { resetSettingsWrites, settingsOps, settingsState } from "./settingsWrites";
import { resetToasts, toastsOps, toastsState } from "./toasts";
import type {
  ConfirmRequest, DrawerDescriptor, Item, ItemInput, Link, PendingConfirm, Route,
  SecurityStatus, Settings, Toast, ToastAction, VaultStatus,
} from "./types";

export interface StoreState {
  ready: boolean;
  items: Item[];
  links: Link[];
  settings: Settings;
  vault: VaultStatus;
  vaultAt: number;
  route: Route;
  history: Route[];
  palette: boolean;
  newMenu: boolean;
  toasts: Toast[];
  confirmRequest: PendingConfirm | null;
  drawer: DrawerDescriptor | null;
  droppedPaths: string[] | null;
  fileVersion: number;
  platform: string;
  previewing: boolean;
  security: SecurityStatus | null;
  helpOpen: boolean;
}

export interface StoreOps {
  init(): Promise<void>;
  loadData(): Promise<void>;
  reload(): Promise<void>;
  setSecurity(status: SecurityStatus): void;
  lockedOut(): void;
  go(route: Route): void;
  replace(route: Route): void;
  back(): void;
  create(input: ItemInput): Promise<Item | null>;
  update(id: string, patch: ItemInput, options?: { quiet?: boolean }): Promise<boolean>;
  remove(id: string): Promise<void>;
  restore(id: string): Promise<void>;
  refreshItem(id: string): Promise<void>;
  link(a: string, b: string): Promise<void>;
  unlink(a: string, b: string): Promise<void>;
  setVault(status: VaultStatus): void;
  saveSettings(changes: Partial<Settings>): Promise<void>;
  setAppearance(change: Partial<Appearance> | ((current: Appearance) => unknown)): void;
  toast(text: string, tone?: Toast["tone"], action?: ToastAction): void;
  /** The one update toast (id -1, no timer): a new text replaces it at the end of the list. */
  showUpdateToast(text: string, action?: ToastAction): void;
  dismissToast(id: number): void;
  confirm(request: ConfirmRequest): Promise<boolean>;
  setPalette(open: boolean): void;
  setNewMenu(open: boolean): void;
  openDrawer(drawer: DrawerDescriptor | null): void;
  setDropped(paths: string[] | null): void;
  setPreviewing(on: boolean): void;
  setHelp(open: boolean): void;
  bumpFiles(): void;
  runWithToast(work: () => Promise<unknown>, message?: string): Promise<boolean>;
}

export type Store = StoreState & StoreOps;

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

export { APPEARANCE_SAVE_MS } from "./settingsWrites";
export { changesOnTheirWay } from "./items";
export { itemPath, linkedIds } from "./itemEdits";
export { TOAST_MS, UPDATE_TOAST_ID } from "./toasts";
