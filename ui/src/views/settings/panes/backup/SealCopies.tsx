// "Seal copies": the switch, and the form that sets the copies' password.
import { useState } from "react";
import { api } from "../../../../bridge/api";
import { useStore } from "../../../../store/store";
import { Line } from "../../blocks";
import { sealCopies, sealFormError, sealHint, unsealCopies } from "../../backupLogic";
import { useBusy } from "./parts";

function calls() {
  const store = useStore.getState();
  return {
    run: store.runWithToast,
    setPassword: api.backupSetPassword,
    // The store rolls a refused save back, so the flag as it stands afterwards says whether it was taken.
    saveFlag: async (on: boolean) => {
      await useStore.getState().saveSettings({ backupEncrypted: on });
      return useStore.getState().settings.backupEncrypted === on;
    },
    toast: (text: string) => useStore.getState().toast(text),
  };
}

export function SealCopies() {
  const sealed = useStore((s) => s.settings.backupEncrypted === true);
  const [open, setOpen] = useState(false);
  const [password, setPassword] = useState("");
  const [again, setAgain] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, whileBusy] = useBusy();

  const close = () => {
    setOpen(false);
    setPassword("");
    setAgain("");
    setError(null);
  };

  const flip = async (on: boolean) => {
    if (on) {
      setOpen(true);
      return;
    }
    if (!sealed) {
      close();
      return;
    }
    await whileBusy(() => unsealCopies(calls()));
  };

  const submit = async (e: React.FormEvent) => {
    e.preventDefault();
    const problem = sealFormError(password, again);
    setError(problem);
    if (problem) return;
    await whileBusy(async () => {
      if (await sealCopies(password, calls())) close();
    });
  };

  return (
    <>
      <Line label="Seal copies" hint={sealHint(sealed)}>
        <label className="bk-switch">
          <span>Seal copies with a password</span>
          <input
            type="checkbox" role="switch" className="ap-switch" checked={sealed || open} disabled={busy}
            onChange={(e) => void flip(e.currentTarget.checked)}
          />
        </label>
      </Line>
      {open && (
        <form className="bk-seal-form" onSubmit={(e) => void submit(e)} aria-label="Seal copies with a password">
          <label className="bk-seal-field">
            <span>Password for the copies</span>
            <input
              autoFocus type="password" className="ap-input" autoComplete="new-password"
              value={password} onChange={(e) => setPassword(e.currentTarget.value)}
            />
          </label>
          <label className="bk-seal-field">
            <span>Again</span>
            <input
              type="password" className="ap-input" autoComplete="new-password"
              value={again} onChange={(e) => setAgain(e.currentTarget.value)}
            />
          </label>
          {error && <p className="bk-error" role="alert">{error}</p>}
          <div className="bk-seal-actions">
            <button type="submit" className="ap-button ap-primary" disabled={busy}>Seal copies</button>
            <button type="button" className="ap-button" onClick={close}>Cancel</button>
          </div>
        </form>
      )}
    </>
  );
}
