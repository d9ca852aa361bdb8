// The security pane's calls to the native side. Every status that comes back goes to the store.
import { api } from "../../../../bridge/api";
import { errorText } from "../../../../bridge/errorText";
import { useStore } from "../../../../store/store";
import type { LockConfig, SecurityStatus } from "../../../../store/types";
import { withChange } from "../../securityLogic";

/** The newest status from the native side; the store's copy when it can't be read. */
async function freshStatus(): Promise<SecurityStatus | null> {
  try {
    const status = await api.securityStatus();
    useStore.getState().setSecurity(status);
    return status;
  } catch {
    return useStore.getState().security;
  }
}

export function refreshSecurity(): void {
  api.securityStatus().then((s) => useStore.getState().setSecurity(s), () => {});
}

/**
 * A change the native side takes without the password. The whole configuration goes along, so it is
 * read again just before sending: a stale copy here must not undo a change made elsewhere meanwhile.
 */
export async function changeDirect<K extends keyof LockConfig>(key: K, value: LockConfig[K]): Promise<void> {
  const store = useStore.getState();
  const status = await freshStatus();
  if (!status) return;
  try {
    store.setSecurity(await api.securityConfigure(withChange(status.config, key, value), null));
  } catch (error) {
    useStore.getState().toast(errorText(error), "error");
  }
}

/** A change that needs the master password; the sentence of a failure, or null once it went through. */
export async function changeGuarded<K extends keyof LockConfig>(
  key: K, value: LockConfig[K], password: string,
): Promise<string | null> {
  const status = await freshStatus();
  if (!status) return "Security settings need the desktop app.";
  try {
    useStore.getState().setSecurity(await api.securityConfigure(withChange(status.config, key, value), password));
    return null;
  } catch (error) {
    return errorText(error);
  }
}

export async function setPin(password: string, pin: string): Promise<string | null> {
  try {
    useStore.getState().setSecurity(await api.pinSet(password, pin));
    useStore.getState().toast("PIN set for this session");
    return null;
  } catch (error) {
    return errorText(error);
  }
}

export function clearPin(): void {
  api.pinClear().then(
    (s) => useStore.getState().setSecurity(s),
    (error) => useStore.getState().toast(errorText(error), "error"),
  );
}

export function lockNow(): void {
  api.appLock().then(
    (s) => useStore.getState().setSecurity(s),
    (error) => useStore.getState().toast(errorText(error), "error"),
  );
}

export function openQuick(): void {
  api.quickOpen().catch((error) => useStore.getState().toast(errorText(error), "error"));
}
