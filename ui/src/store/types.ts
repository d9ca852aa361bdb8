// The page's own records: routes, toasts, confirmations, drawers; the records the native side
// sends are in wire/items.ts, and stay reachable from here.
export type {
  AppInfo, Item, ItemInput, ItemKind, Link, LockConfig, SecurityStatus, Settings, VaultStatus,
} from "../wire/items";

export type View =
  | "today" | "projects" | "project" | "notes" | "vault" | "subs" | "folders"
  | "claude" | "agents" | "skills" | "stickies" | "bin" | "settings";

export interface Route {
  view: View;
  id?: string;
  tab?: string;
}

export interface ToastAction {
  label: string;
  run: () => void;
}

export interface Toast {
  id: number;
  text: string;
  tone: "info" | "error";
  action?: ToastAction;
}

export interface ConfirmRequest {
  title: string;
  body?: string;
  confirm: string;
  danger?: boolean;
}

export interface PendingConfirm extends ConfirmRequest {
  answer: (yes: boolean) => void;
}

// What a drawer shows is up to the views that open it.
export type DrawerDescriptor = { kind: string } & Record<string, unknown>;
