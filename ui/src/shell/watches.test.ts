import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../test/fakeBridge";
import { resetStore, useStore } from "../store/store";
import type { LockConfig, SecurityStatus } from "../store/types";
import { useAppLockWatch } from "./useAppLockWatch";
import { useVaultPoll } from "./useVaultPoll";

const config = (over: Partial<LockConfig> = {}): LockConfig => ({
  enabled: true, idleMinutes: 15, lockOnHide: false, lockOnSleep: true, unlockLockbox: true,
  encryptData: false, rememberDevice: false, contentProtection: false, blurInactive: false, ...over,
});
const status = (locked: boolean, over: Partial<LockConfig> = {}): SecurityStatus => ({
  config: config(over), locked, vaultInitialized: true, pinSet: false, remainingMs: null, keychainError: null,
});

let bridge: FakeBridge;
beforeEach(() => {
  vi.useFakeTimers();
  resetStore();
  bridge = installBridge({
    app_touch: () => null,
    app_lock: () => status(true),
    security_status: () => status(false),
    vault_status: () => ({ initialized: true, unlocked: false, remainingMs: null }),
    items_list: () => [],
  });
});
afterEach(() => {
  cleanup();
  removeBridge();
  vi.useRealTimers();
});

describe("app-lock watch", () => {
  it("locks within 5 s after the computer wakes from more than 60 s of sleep", async () => {
    useStore.setState({ security: status(false) });
    renderHook(() => useAppLockWatch());
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    expect(bridge.count("app_lock")).toBe(0);
    vi.setSystemTime(Date.now() + 70_000);
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    expect(bridge.count("app_lock")).toBe(1);
    expect(useStore.getState().security?.locked).toBe(true);
  });

  it("does not lock after sleep when lockOnSleep is off", async () => {
    useStore.setState({ security: status(false, { lockOnSleep: false }) });
    renderHook(() => useAppLockWatch());
    vi.setSystemTime(Date.now() + 70_000);
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    expect(bridge.count("app_lock")).toBe(0);
  });

  it("touches at once on activity, then at most once every 20 s, and polls the status every 15 s", async () => {
    useStore.setState({ security: status(false) });
    renderHook(() => useAppLockWatch());
    window.dispatchEvent(new Event("pointermove"));
    window.dispatchEvent(new Event("keydown"));
    expect(bridge.count("app_touch")).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(15_000));
    expect(bridge.count("security_status")).toBe(1);
    window.dispatchEvent(new Event("wheel"));
    expect(bridge.count("app_touch")).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    window.dispatchEvent(new Event("pointerdown"));
    expect(bridge.count("app_touch")).toBe(2);
  });

  it("sends nothing while the app lock is off", async () => {
    useStore.setState({ security: status(false, { enabled: false }) });
    renderHook(() => useAppLockWatch());
    window.dispatchEvent(new Event("pointermove"));
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(bridge.calls).toEqual([]);
  });
});

describe("lockbox status poll", () => {
  it("asks every 20 s and once more 400 ms after the auto-lock is due", async () => {
    useStore.setState({ vault: { initialized: true, unlocked: true, remainingMs: 1_000 }, vaultAt: Date.now() });
    renderHook(() => useVaultPoll());
    await act(() => vi.advanceTimersByTimeAsync(1_399));
    expect(bridge.count("vault_status")).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(bridge.count("vault_status")).toBe(1);
    expect(useStore.getState().vault.unlocked).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(bridge.count("vault_status")).toBe(2);
  });
});
