// The main window's store as its readers see it: every field and every named operation. The
// slices beside this file each implement a part of it.
import type { Appearance } from "../look/appearance";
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
