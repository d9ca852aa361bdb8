// The form that re-wraps the lockbox key under a new master password.
import { type FormEvent, useEffect, useRef, useState } from "react";
import { api } from "../../../../bridge/api";
import { errorText } from "../../../../bridge/errorText";
import { useStore } from "../../../../store/store";
import { StrengthMeter } from "../../../../lockbox/StrengthMeter";
import { changeBlocked, changeProblem } from "../../lockboxLogic";

export function ChangePasswordForm({ close }: { close: () => void }) {
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const [again, setAgain] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const first = useRef<HTMLInputElement>(null);
  useEffect(() => first.current?.focus(), []);
  const blocked = changeBlocked({ busy, current, next, again });

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (blocked) return;
    const problem = changeProblem(next, again);
    if (problem) return setError(problem);
    setBusy(true);
    setError(null);
    try {
      const status = await api.vaultChangePassword(current, next);
      const store = useStore.getState();
      store.setVault(status);
      store.toast("Master password changed");
      close();
    } catch (err) {
      setError(errorText(err));
      setBusy(false);
    }
  };

  return (
    <form className="sec-change sec-form" aria-label="Change the master password" onSubmit={(e) => void submit(e)}>
      <label className="sec-field">
        <span>Current password</span>
        <input ref={first} className="sec-input" type="password" autoComplete="current-password"
          value={current} onChange={(e) => setCurrent(e.target.value)} />
      </label>
      <label className="sec-field">
        <span>New password</span>
        <input className="sec-input" type="password" autoComplete="new-password"
          value={next} onChange={(e) => setNext(e.target.value)} />
      </label>
      {next !== "" && <StrengthMeter password={next} />}
      <label className="sec-field">
        <span>New password again</span>
        <input className="sec-input" type="password" autoComplete="new-password"
          value={again} onChange={(e) => setAgain(e.target.value)} />
      </label>
      {error && <p className="sec-error" role="alert">{error}</p>}
      <div className="sec-actions">
        <button type="submit" className="w-button primary small" disabled={blocked}>
          {busy ? "Re-sealing…" : "Change password"}
        </button>
        <button type="button" className="w-button small" onClick={close}>Cancel</button>
      </div>
    </form>
  );
}
