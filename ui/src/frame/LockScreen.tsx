// Shown instead of the app while it is locked: opens with the master password or the quick-unlock PIN.
import { type FormEvent, useEffect, useRef, useState } from "react";
import { Eye, EyeSlash, LockKey } from "@phosphor-icons/react";
import { clockTime, longDate } from "../format/time";
import { holdCustomCssOff } from "../hooks/applyLook";
import { api } from "../bridge/api";
import { errorText } from "../bridge/errorText";
import { useStore } from "../store/store";
import { BrandMark } from "../widgets/Layout";
import { useNow } from "../widgets/hooks";
import { WindowButtons } from "./WindowButtons";

const CLOCK_MS = 15_000;

export function LockScreen() {
  const security = useStore((s) => s.security);
  const name = useStore((s) => s.settings.appearance.name.trim());
  const pinSet = security?.pinSet === true;
  const [pinMode, setPinMode] = useState(pinSet);
  const [text, setText] = useState("");
  const [shown, setShown] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [failures, setFailures] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const now = useNow(CLOCK_MS);

  useEffect(() => holdCustomCssOff(), []);
  useEffect(() => setPinMode(pinSet), [pinSet]);
  useEffect(() => input.current?.focus(), [pinMode, failures]);

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (busy || text === "") return;
    const secret = text;
    const withPin = pinMode;
    setBusy(true);
    try {
      const status = withPin ? await api.appUnlockPin(secret) : await api.appUnlock(secret);
      setText("");
      setError(null);
      useStore.getState().setSecurity(status);
    } catch (failure) {
      const sentence = errorText(failure);
      setText("");
      setError(sentence);
      setFailures((n) => n + 1);
      // Too many wrong PINs drop the PIN; the sentence then names the master password.
      if (withPin && /master password/i.test(sentence)) {
        setPinMode(false);
        // The PIN is gone: its link goes now, not when the status arrives, so it can't lead back to it.
        const current = useStore.getState().security;
        if (current) useStore.getState().setSecurity({ ...current, pinSet: false });
        api.securityStatus().then((s) => useStore.getState().setSecurity(s), () => {});
      }
    } finally {
      setBusy(false);
      requestAnimationFrame(() => input.current?.focus());
    }
  };

  const switchMode = () => {
    setPinMode(!pinMode);
    setError(null);
    setText("");
  };

  const label = pinMode ? "PIN" : "Master password";
  const line = pinMode
    ? "Enter your quick-unlock PIN."
    : `Enter your master password to open your inventory.${security?.config.encryptData ? " Everything stays encrypted until you do." : ""}`;

  return (
    <div className="f-lock" data-drag-region="">
      <div className="f-lock-bar" data-drag-region="">
        <div className="f-brand" data-drag-region="">
          <BrandMark size={22} />
          <span className="f-brand-word">vesk</span>
        </div>
        <WindowButtons />
      </div>
      <main className="f-lock-main" data-drag-region="">
        <div className="f-lock-clock" aria-label="Time">
          <div className="f-lock-time">{clockTime(now)}</div>
          <div className="f-lock-date">{longDate(new Date(now))}</div>
        </div>
        <form className="f-lock-card" onSubmit={submit}>
          <BrandMark size={40} />
          <h1>{name ? `Welcome back, ${name}.` : "Vesk is locked."}</h1>
          <p className="f-lock-line">{line}</p>
          {security?.keychainError && (
            <p className="f-lock-note">This device couldn't unlock by itself: {security.keychainError}</p>
          )}
          <div key={failures} className={`f-lock-field${failures > 0 ? " shake" : ""}`}>
            <LockKey size={16} aria-hidden />
            <input
              ref={input}
              type={shown ? "text" : "password"}
              inputMode={pinMode ? "numeric" : undefined}
              placeholder={label}
              aria-label={label}
              autoComplete="off"
              value={text}
              onChange={(e) => setText(e.target.value)}
            />
            <button type="button" className="f-lock-show" onClick={() => setShown(!shown)}>
              {shown ? <EyeSlash size={15} aria-hidden /> : <Eye size={15} aria-hidden />}
              {shown ? "Hide" : "Show"}
            </button>
          </div>
          {error && <p className="f-lock-error" role="alert">{error}</p>}
          <button type="submit" className="w-button primary f-lock-unlock" disabled={busy || text === ""}>
            {busy ? "Opening…" : "Unlock"}
          </button>
          {pinSet && (
            <button type="button" className="f-lock-switch" onClick={switchMode}>
              {pinMode ? "Use the master password instead" : "Use my PIN instead"}
            </button>
          )}
        </form>
      </main>
    </div>
  );
}
