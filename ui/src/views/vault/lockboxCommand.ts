// Every lockbox action of the view goes through here: a success refreshes the
// status (the native idle timer just restarted), a locked lockbox sends the
// view back to its unlock screen, and any failure is toasted.
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import { useStore } from "../../store/store";

export const LOCKBOX_LOCKED = "The lockbox is locked.";

export function refreshVaultStatus(): Promise<void> {
  return api.vaultStatus().then((status) => useStore.getState().setVault(status), () => {});
}

/** The call's result, or undefined when it failed (the failure is already shown). */
export async function run_lockbox_command<T>(call: () => Promise<T>): Promise<T | undefined> {
  try {
    const result = await call();
    void refreshVaultStatus();
    return result;
  } catch (error) {
    const text = errorText(error);
    if (text === LOCKBOX_LOCKED) await refreshVaultStatus();
    useStore.getState().toast(text, "error");
    return undefined;
  }
}
