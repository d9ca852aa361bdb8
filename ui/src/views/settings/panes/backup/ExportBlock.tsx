// "Export a backup": a file of everything, sealed when a password is typed.
import { useState } from "react";
import { api } from "../../../../shell/api";
import { chooseBackupExport } from "../../../../shell/dialogs";
import { useStore } from "../../../../store/store";
import { Block, Line } from "../../blocks";
import { defaultBackupName, exportBackup, exportHint } from "../../backupLogic";

export function ExportBlock() {
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);

  const start = async () => {
    setBusy(true);
    try {
      const path = await chooseBackupExport(defaultBackupName());
      if (!path) return;
      const run = useStore.getState().runWithToast;
      if (await exportBackup(path, password, { run, send: api.backupExport })) setPassword("");
    } finally {
      setBusy(false);
    }
  };

  return (
    <Block
      id="export" title="Export a backup"
      hint="Everything in one file. Lockbox entries stay sealed with your master password either way; a password here seals notes, projects and the rest too."
    >
      <Line label="Password" hint="Optional. There's no way to recover it, so keep it somewhere safe.">
        {(id) => (
          <input
            id={id} type="password" className="ap-input bk-field" autoComplete="new-password"
            placeholder="Leave empty for a plain backup" aria-label="Backup password"
            value={password} onChange={(e) => setPassword(e.currentTarget.value)}
          />
        )}
      </Line>
      <Line label="Export" hint={exportHint(password)}>
        <button type="button" className="ap-button" disabled={busy} onClick={() => void start()}>Export a backup…</button>
      </Line>
    </Block>
  );
}
