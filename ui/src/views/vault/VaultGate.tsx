// The first-run screen that seals the lockbox, and the screen that opens it again.
import { type FormEvent, type ReactNode, useEffect, useRef, useState } from "react";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import { useStore } from "../../store/store";
import { passwordStrength } from "../../lockbox/generator";
import { LockIcon } from "./icons";
import { StrengthMeter } from "../../lockbox/StrengthMeter";

export const MASTER_MIN = 8;

function GateCard({ title, lede, children }: { title: string; lede: string; children: ReactNode }) {
  return (
    <div className="vault-gate">
      <div className="vault-gate-card">
        <div className="vault-emblem" aria-hidden="true"><LockIcon size={28} /></div>
        <p className="vault-eyebrow">Lockbox</p>
        <h1 className="vault-gate-title">{title}</h1>
        <p className="vault-lede">{lede}</p>
        {children}
      </div>
    </div>
  );
}

export function SetupScreen() {
  const [password, setPassword] = useState("");
  const [again, setAgain] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const first = useRef<HTMLInputElement>(null);
  useEffect(() => first.current?.focus(), []);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if ([...password].length < MASTER_MIN) return setError("Use at least 8 characters.");
    if (password !== again) return setError("The two passwords don't match.");
    setBusy(true);
    setError(null);
    try {
      useStore.getState().setVault(await api.vaultSetup(password));
    } catch (err) {
      setError(errorText(err));
      setBusy(false);
    }
  };

  const weak = [...password].length >= MASTER_MIN && passwordStrength(password).score < 2;
  return (
    <GateCard title="Set a master password."
      lede="It encrypts your passwords and 2FA codes on this machine with Argon2id and XChaCha20. There's no recovery: forget it and the lockbox stays shut.">
      <form className="vault-form" onSubmit={(e) => void submit(e)}>
        <label className="vault-field">
          <span>Master password</span>
          <input ref={first} type="password" autoComplete="new-password" value={password}
            onChange={(e) => setPassword(e.target.value)} />
        </label>
        {password !== "" && <StrengthMeter password={password} />}
        {weak && <p className="vault-hint">A longer phrase would be much stronger.</p>}
        <label className="vault-field">
          <span>Once more</span>
          <input type="password" autoComplete="new-password" value={again} onChange={(e) => setAgain(e.target.value)} />
        </label>
        {error && <p className="vault-error" role="alert">{error}</p>}
        <button type="submit" className="vault-primary" disabled={busy || password === "" || again === ""}>
          {busy ? "Sealing…" : "Seal the lockbox"}
        </button>
      </form>
    </GateCard>
  );
}

export function UnlockScreen() {
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [shaking, setShaking] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (!busy) field.current?.focus();
  }, [busy]);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    setBusy(true);
    setError(null);
    try {
      const status = await api.vaultUnlock(password);
      setPassword("");
      useStore.getState().setVault(status);
    } catch (err) {
      setError(errorText(err));
      setPassword("");
      setShaking(true);
      setBusy(false);
    }
  };

  return (
    <GateCard title="The lockbox is shut." lede="Your passwords and 2FA codes stay sealed until you open it.">
      <form className="vault-form" onSubmit={(e) => void submit(e)}>
        <label className="vault-field">
          <span>Master password</span>
          <input ref={field} className={shaking ? "shake" : undefined} onAnimationEnd={() => setShaking(false)} type="password"
            autoComplete="current-password" value={password} onChange={(e) => setPassword(e.target.value)} />
        </label>
        {error && <p className="vault-error" role="alert">{error}</p>}
        <button type="submit" className="vault-primary" disabled={busy || password === ""}>
          {busy ? "Opening…" : "Open lockbox"}
        </button>
      </form>
    </GateCard>
  );
}
