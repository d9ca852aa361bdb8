// The preview's data set (kept in local storage) and its lock state (kept in memory only).
import type { Item, Link, LockConfig } from "../wire/items";
import type { BackupEntry } from "../wire/records";
import { buildSample } from "./sample";
import { samplePaths } from "./platform";

export const DATA_KEY = "vesk.mock.v1";
export const LOCK_KEY = "vesk.mock.lock";

export interface MockData {
  items: Item[];
  secrets: Record<string, { title: string; data: Record<string, unknown> }>;
  links: Link[];
  settings: Record<string, unknown>;
  vault: { initialized: boolean; password: string };
  files: Record<string, string>;
}

export const LOCK_DEFAULTS: LockConfig = {
  enabled: false,
  idleMinutes: 15,
  lockOnHide: false,
  lockOnSleep: true,
  unlockLockbox: true,
  encryptData: false,
  rememberDevice: false,
  contentProtection: false,
  blurInactive: false,
};

export interface Memory {
  /** When the lockbox was opened; null while it is locked. */
  unlockedSince: number | null;
  lastUse: number;
  appLocked: boolean;
  lastActivity: number;
  pin: string | null;
  wrongPins: number;
  /** A master password typed in this page; never written anywhere. */
  typedPassword: string | null;
  backups: BackupEntry[];
}

function readData(): MockData | null {
  try {
    const text = localStorage.getItem(DATA_KEY);
    if (!text) return null;
    const data = JSON.parse(text) as Partial<MockData>;
    if (!Array.isArray(data.items) || !Array.isArray(data.links) || typeof data.vault !== "object" || !data.vault) {
      return null;
    }
    return {
      items: data.items,
      links: data.links,
      vault: data.vault,
      secrets: data.secrets ?? {},
      settings: data.settings ?? {},
      files: data.files ?? {},
    };
  } catch {
    return null;
  }
}

export function readLockConfig(): LockConfig {
  try {
    const stored = JSON.parse(localStorage.getItem(LOCK_KEY) ?? "null");
    return { ...LOCK_DEFAULTS, ...(stored && typeof stored === "object" ? stored : {}) };
  } catch {
    return { ...LOCK_DEFAULTS };
  }
}

export function writeLockConfig(config: LockConfig): void {
  try {
    localStorage.setItem(LOCK_KEY, JSON.stringify(config));
  } catch {
    // The preview goes on without storage.
  }
}

function sampleBackups(now: number): BackupEntry[] {
  const paths = samplePaths();
  const folder = paths.join(paths.home, "Documents", "Vesk backups");
  const entry = (ago: number): BackupEntry => {
    const when = now - ago;
    return { path: paths.join(folder, backupName(when)), size: 286720, whenMs: when };
  };
  return [entry(3_600_000), entry(26 * 3_600_000)];
}

export function backupName(when: number): string {
  const d = new Date(when);
  const two = (n: number) => String(n).padStart(2, "0");
  return `vesk-backup-${d.getUTCFullYear()}${two(d.getUTCMonth() + 1)}${two(d.getUTCDate())}-${two(d.getUTCHours())}${two(d.getUTCMinutes())}.veskbk`;
}

export class MockState {
  data: MockData;
  lock: LockConfig;
  mem: Memory;

  constructor() {
    const stored = readData();
    this.data = stored ?? buildSample(Date.now());
    if (!stored) this.save();
    this.lock = readLockConfig();
    const now = Date.now();
    this.mem = {
      unlockedSince: null,
      lastUse: now,
      appLocked: this.lock.enabled,
      lastActivity: now,
      pin: null,
      wrongPins: 0,
      typedPassword: null,
      backups: sampleBackups(now),
    };
  }

  save(): void {
    try {
      localStorage.setItem(DATA_KEY, JSON.stringify(this.data));
    } catch {
      // Storage may be full or off; the preview keeps working from memory.
    }
  }

  reset(): void {
    this.data = buildSample(Date.now());
    this.save();
  }

  /** The master password in force: one typed in this page, else the sample's. */
  masterPassword(): string {
    return this.mem.typedPassword ?? this.data.vault.password;
  }
}
