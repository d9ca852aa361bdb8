// Locks the app after sleep or when hidden, keeps the idle clock fed, and
// sends the page to its lock screen whenever a command meets the lock.
import { useEffect } from "react";
import { api } from "../bridge/api";
import { listenEvent } from "../bridge/events";
import { setLockedOutHook } from "../bridge/invoke";
import { useStore } from "../store/store";

export const TOUCH_EVERY_MS = 20_000;
export const STATUS_EVERY_MS = 15_000;
export const SLEEP_TICK_MS = 5_000;
export const SLEEP_GAP_MS = 60_000;

const ignore = () => {};

export function useAppLockWatch(): void {
  const config = useStore((s) => s.security?.config);
  const locked = useStore((s) => s.security?.locked === true);
  const enabled = config?.enabled === true;
  const lockOnSleep = config?.lockOnSleep === true;
  const lockOnHide = config?.lockOnHide === true;
  const blurInactive = config?.blurInactive === true;

  useEffect(() => {
    const lockedOut = () => useStore.getState().lockedOut();
    setLockedOutHook(lockedOut);
    const unlisten = listenEvent("vesk://app-locked", lockedOut);
    return () => {
      setLockedOutHook(null);
      unlisten();
    };
  }, []);

  useEffect(() => {
    if (!enabled || locked) return;
    const setSecurity = (s: Awaited<ReturnType<typeof api.securityStatus>>) =>
      useStore.getState().setSecurity(s);
    const lockNow = () => api.appLock().then(setSecurity, ignore);

    let lastTouch = -Infinity;
    const touch = () => {
      const now = Date.now();
      if (now - lastTouch < TOUCH_EVERY_MS) return;
      lastTouch = now;
      api.appTouch().catch(ignore);
    };
    const activity = ["pointermove", "keydown", "wheel", "pointerdown"] as const;
    activity.forEach((name) => window.addEventListener(name, touch, { passive: true }));

    const status = setInterval(() => api.securityStatus().then(setSecurity, ignore), STATUS_EVERY_MS);
    let lastTick = Date.now();
    const tick = setInterval(() => {
      const now = Date.now();
      if (lockOnSleep && now - lastTick > SLEEP_GAP_MS) lockNow();
      lastTick = now;
    }, SLEEP_TICK_MS);
    const onVisibility = () => {
      if (document.visibilityState === "hidden" && lockOnHide) lockNow();
    };
    document.addEventListener("visibilitychange", onVisibility);

    return () => {
      activity.forEach((name) => window.removeEventListener(name, touch));
      clearInterval(status);
      clearInterval(tick);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [enabled, locked, lockOnSleep, lockOnHide]);

  useEffect(() => {
    const root = document.documentElement;
    if (!blurInactive) {
      root.removeAttribute("data-inactive");
      return;
    }
    const mark = () => {
      if (document.hasFocus()) root.removeAttribute("data-inactive");
      else root.setAttribute("data-inactive", "true");
    };
    mark();
    window.addEventListener("focus", mark);
    window.addEventListener("blur", mark);
    return () => {
      window.removeEventListener("focus", mark);
      window.removeEventListener("blur", mark);
      root.removeAttribute("data-inactive");
    };
  }, [blurInactive]);
}
