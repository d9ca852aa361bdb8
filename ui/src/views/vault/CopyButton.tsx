import { api } from "../../bridge/api";
import { useStore } from "../../store/store";
import { CopyIcon } from "./icons";
import { run_lockbox_command } from "./lockboxCommand";
import { copiedText } from "./logins";

/** Copies one field through the native clipboard path, which clears it later. */
export async function copyField(id: string, field: string, label: string): Promise<void> {
  const seconds = await run_lockbox_command(() => api.vaultCopy(id, field));
  if (seconds !== undefined) useStore.getState().toast(copiedText(label, seconds));
}

export function CopyButton({ id, field, label }: { id: string; field: string; label: string }) {
  return (
    <button type="button" className="vault-icon-button" aria-label={`Copy ${label}`} title={`Copy ${label}`}
      onClick={() => void copyField(id, field, label)}>
      <CopyIcon />
    </button>
  );
}
