// The preview's app lock and lockbox lock, with the native gate's rules.
import type { SecurityStatus, VaultStatus } from "../wire/items";
import type { MockState } from "./state";

const MINUTE = 60_000;

function autoLockMinutes(st: MockState): number {
  const m = st.data.settings.autoLockMinutes;
  return typeof m === "number" ? m : 10;
}

export function lockboxUnlocked(st: MockState, now = Date.now()): boolean {
  if (st.mem.unlockedSince === null) return false;
  const minutes = autoLockMinutes(st);
  if (minutes <= 0 || now - st.mem.lastUse < minutes * MINUTE) return true;
  st.mem.unlockedSince = null;
  return false;
}

export function requireLockbox(st: MockState): void {
  if (!lockboxUnlocked(st)) throw "The lockbox is locked.";
  st.mem.lastUse = Date.now();
}

export function unlockLockbox(st: MockState): void {
  const now = Date.now();
  st.mem.unlockedSince = now;
  st.mem.lastUse = now;
}

export function vaultStatus(st: MockState, now = Date.now()): VaultStatus {
  const unlocked = lockboxUnlocked(st, now);
  const minutes = autoLockMinutes(st);
  return {
    initialized: st.data.vault.initialized,
    unlocked,
    remainingMs: unlocked && minutes > 0 ? Math.max(0, minutes * MINUTE - (now - st.mem.lastUse)) : null,
  };
}

export function appIdleCheck(st: MockState, now = Date.now()): void {
  const { enabled, idleMinutes } = st.lock;
  if (enabled && !st.mem.appLocked && idleMinutes > 0 && now - st.mem.lastActivity > idleMinutes * MINUTE) {
    st.mem.appLocked = true;
  }
}

export function securityStatus(st: MockState, now = Date.now()): SecurityStatus {
  const { enabled, idleMinutes } = st.lock;
  const locked = st.mem.appLocked;
  return {
    config: { ...st.lock },
    locked,
    vaultInitialized: st.data.vault.initialized,
    pinSet: st.mem.pin !== null,
    remainingMs: enabled && !locked && idleMinutes > 0
      ? Math.max(0, idleMinutes * MINUTE - (now - st.mem.lastActivity))
      : null,
    keychainError: null,
  };
}

export function appUnlock(st: MockState): void {
  st.mem.appLocked = false;
  st.mem.lastActivity = Date.now();
  if (st.lock.unlockLockbox) unlockLockbox(st);
}
