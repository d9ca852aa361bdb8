// Records the native side sends and the page keeps. Keys are the wire keys.
import type { Appearance } from "../look/appearance";

export type ItemKind = "note" | "project" | "secret" | "subscription" | "folder" | "sticky";

export interface Item {
  id: string;
  kind: ItemKind;
  title: string;
  body: string;
  data: Record<string, unknown>;
  tags: string[];
  pinned: boolean;
  archived: boolean;
  createdAt: number;
  updatedAt: number;
  deletedAt: number;
  locked: boolean;
}

export interface ItemInput {
  kind?: ItemKind;
  title?: string;
  body?: string;
  data?: unknown;
  tags?: string[];
  pinned?: boolean;
  archived?: boolean;
}

export interface Link {
  a: string;
  b: string;
  createdAt: number;
}

export interface Settings {
  theme: string;
  terminal: string;
  editorPath: string;
  claudeCommand: string;
  claudeArgs: string;
  codexCommand: string;
  codexArgs: string;
  autoLockMinutes: number;
  clipboardClearSeconds: number;
  currency: string;
  shortcut: string;
  shortcutEnabled: boolean;
  quickShortcut: string;
  quickEnabled: boolean;
  closeToTray: boolean;
  fxRates: Record<string, number | null>;
  appearance: Appearance;
  onboarded: boolean;
  backupFolder: string | null;
  backupEvery: string;
  backupKeep: number;
  backupEncrypted: boolean;
  autoUpdate: boolean;
}

export interface VaultStatus {
  initialized: boolean;
  unlocked: boolean;
  remainingMs: number | null;
}

export interface LockConfig {
  enabled: boolean;
  idleMinutes: number;
  lockOnHide: boolean;
  lockOnSleep: boolean;
  unlockLockbox: boolean;
  encryptData: boolean;
  rememberDevice: boolean;
  contentProtection: boolean;
  blurInactive: boolean;
}

export interface SecurityStatus {
  config: LockConfig;
  locked: boolean;
  vaultInitialized: boolean;
  pinSet: boolean;
  remainingMs: number | null;
  keychainError: string | null;
}

export interface AppInfo {
  platform: string;
  version: string;
  dataDir: string;
  /** Why the last automatic copy failed, until a copy succeeds (absent from older programs). */
  lastBackupFailure?: { message: string; whenMs: number } | null;
}
