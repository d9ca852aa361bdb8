// "Restore from a backup": everything replaced by a file, after asking.
import { useState } from "react";
import { api } from "../../../../bridge/api";
import { chooseBackupRestore } from "../../../../bridge/dialogs";
import { inShell } from "../../../../bridge/ipc";
import { useStore } from "../../../../store/store";
import { Block, Line } from "../../blocks";
import { defaultBackupName, restoreBackup } from "../../backupLogic";
import { PasswordInput, useBusy } from "./parts";

export function RestoreBlock() {
  const [password, setPassword] = useState("");
  const [busy, whileBusy] = useBusy();

  const start = () => whileBusy(async () => {
    const path = await chooseBackupRestore(defaultBackupName());
    if (!path) return;
    const store = useStore.getState();
    if (!(await restoreBackup(path, password, { confirm: store.confirm, run: store.runWithToast, send: api.backupRestore }))) return;
    setPassword("");
    // The program announces the restore and the shell reads everything again; the preview has no one to announce it.
    if (!inShell) await useStore.getState().init();
  });

  return (
    <Block
      id="restore" title="Restore from a backup"
      hint="Bring back a .veskbk file. The lockbox opens with the master password that file was made under."
    >
      <Line label="Password" hint="Only if the backup was sealed.">
        {(id) => <PasswordInput id={id} name="Password of the backup" placeholder="The backup's password" value={password} onChange={setPassword} />}
      </Line>
      <Line label="Restore" hint="Asks before anything changes. You can go back to vesk.db.bak by hand if you need to.">
        <button type="button" className="ap-button bk-danger" disabled={busy} onClick={() => void start()}>Restore from a backup…</button>
      </Line>
    </Block>
  );
}
