// "Export a backup": a file of everything, sealed when a password is typed.
import { useState } from "react";
import { api } from "../../../../bridge/api";
import { chooseBackupExport } from "../../../../bridge/dialogs";
import { useStore } from "../../../../store/store";
import { Block, Line } from "../../blocks";
import { defaultBackupName, exportBackup, exportHint } from "../../backupLogic";
import { PasswordInput, useBusy } from "./parts";

export function ExportBlock() {
  const [password, setPassword] = useState("");
  const [busy, whileBusy] = useBusy();

  const start = () => whileBusy(async () => {
    const path = await chooseBackupExport(defaultBackupName());
    if (!path) return;
    if (await exportBackup(path, password, { run: useStore.getState().runWithToast, send: api.backupExport })) setPassword("");
  });

  return (
    <Block
      id="export" title="Export a backup"
      hint="Everything in one file. Lockbox entries stay sealed with your master password either way; a password here seals notes, projects and the rest too."
    >
      <Line label="Password" hint="Optional. There's no way to recover it, so keep it somewhere safe.">
        {(id) => <PasswordInput id={id} name="Backup password" placeholder="Leave empty for a plain backup" fresh value={password} onChange={setPassword} />}
      </Line>
      <Line label="Export" hint={exportHint(password)}>
        <button type="button" className="ap-button" disabled={busy} onClick={() => void start()}>Export a backup…</button>
      </Line>
    </Block>
  );
}
