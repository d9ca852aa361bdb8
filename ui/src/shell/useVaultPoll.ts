// Keeps the lockbox status fresh: every 20 s, and once just after its auto-lock is due.
import { useEffect } from "react";
import { api } from "../bridge/api";
import { useStore } from "../store/store";

export const VAULT_POLL_MS = 20_000;
export const VAULT_DUE_SLACK_MS = 400;

export function useVaultPoll(): void {
  const vault = useStore((s) => s.vault);
  const vaultAt = useStore((s) => s.vaultAt);

  useEffect(() => {
    const ask = () => api.vaultStatus().then((s) => useStore.getState().setVault(s), () => {});
    const every = setInterval(ask, VAULT_POLL_MS);
    let due: ReturnType<typeof setTimeout> | undefined;
    if (vault.unlocked && vault.remainingMs !== null) {
      const wait = Math.max(0, vaultAt + vault.remainingMs - Date.now()) + VAULT_DUE_SLACK_MS;
      due = setTimeout(ask, wait);
    }
    return () => {
      clearInterval(every);
      if (due) clearTimeout(due);
    };
  }, [vault, vaultAt]);
}
