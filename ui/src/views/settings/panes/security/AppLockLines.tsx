// The app lock's lines: the main switch, then (while it is on) idle, hide, sleep, lockbox, PIN, device, encryption, lock now.
import { Check } from "@phosphor-icons/react";
import { useStore } from "../../../../store/store";
import type { LockConfig, SecurityStatus } from "../../../../store/types";
import { Switch } from "../../../../widgets/Layout";
import { Line } from "../../blocks";
import { IDLE_MINUTES, idleLabel, rememberHint } from "../../securityLogic";
import { ChoiceSelect } from "../ChoiceSelect";
import { changeDirect, clearPin, lockNow } from "./lockActions";

export type GuardedKey = "enabled" | "rememberDevice" | "encryptData";

export function AppLockLines({ status, onGuarded, onPin }: {
  status: SecurityStatus;
  onGuarded: (key: GuardedKey, on: boolean) => void;
  onPin: () => void;
}) {
  const platform = useStore((s) => s.platform);
  const c = status.config;
  const direct = (key: keyof LockConfig) => (on: boolean) => void changeDirect(key, on);
  return (
    <>
      <Line label="Require a password to open Vesk"
        hint="Nothing shows until you enter your master password: not your notes, projects, sessions or logins.">
        {(id) => <Switch id={id} label="App lock" on={c.enabled} onChange={(on) => onGuarded("enabled", on)} />}
      </Line>
      {c.enabled && (
        <>
          <Line label="Lock when idle" hint="After this long without touching Vesk.">
            {(id) => (
              <ChoiceSelect id={id} value={c.idleMinutes} choices={IDLE_MINUTES} label={idleLabel}
                onChange={(n) => void changeDirect("idleMinutes", n)} />
            )}
          </Line>
          <Line label="Lock when hidden or minimized" hint="Including closing to the tray.">
            {(id) => <Switch id={id} label="Lock when hidden" on={c.lockOnHide} onChange={direct("lockOnHide")} />}
          </Line>
          <Line label="Lock after the computer sleeps">
            {(id) => <Switch id={id} label="Lock after sleep" on={c.lockOnSleep} onChange={direct("lockOnSleep")} />}
          </Line>
          <Line label="Opening Vesk opens the lockbox too" hint="Otherwise the lockbox asks again the first time you use it.">
            {(id) => <Switch id={id} label="Open lockbox with Vesk" on={c.unlockLockbox} onChange={direct("unlockLockbox")} />}
          </Line>
          <Line label="Quick unlock with a PIN"
            hint="For this session only: after Vesk restarts, or five wrong tries, it asks for the master password again.">
            {status.pinSet ? (
              <>
                <span className="sec-chip"><Check size={12} weight="bold" aria-hidden />PIN set</span>
                <button type="button" className="w-button small" onClick={onPin}>Change</button>
                <button type="button" className="w-button small" onClick={clearPin}>Remove</button>
              </>
            ) : (
              <button type="button" className="w-button small" onClick={onPin}>Set a PIN</button>
            )}
          </Line>
          <Line label="Remember this device" hint={rememberHint(platform)}>
            {(id) => <Switch id={id} label="Remember this device" on={c.rememberDevice} onChange={(on) => onGuarded("rememberDevice", on)} />}
          </Line>
          <Line label="Encrypt everything at rest"
            hint="Seals every note, project, subscription and folder, not just the lockbox. Without your master password the database is unreadable.">
            {(id) => <Switch id={id} label="Encrypt everything" on={c.encryptData} onChange={(on) => onGuarded("encryptData", on)} />}
          </Line>
          <Line label="Lock now">
            <button type="button" className="w-button small" onClick={lockNow}>Lock Vesk</button>
          </Line>
        </>
      )}
    </>
  );
}
