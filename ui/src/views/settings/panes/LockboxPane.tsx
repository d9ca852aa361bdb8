// Lockbox: when it shuts, when copied passwords are cleared, and changing the master password.
import { useState } from "react";
import { useStore } from "../../../store/store";
import { Block, Line, PaneHead } from "../blocks";
import { CLEAR_SECONDS, clearLabel, LOCK_AFTER_MINUTES, lockAfterLabel } from "../lockboxLogic";
import { ChoiceSelect } from "./ChoiceSelect";
import { ChangePasswordForm } from "./lockbox/ChangePasswordForm";
import "./security.css";

export function LockboxPane() {
  const settings = useStore((s) => s.settings);
  const initialized = useStore((s) => s.vault.initialized);
  const saveSettings = useStore((s) => s.saveSettings);
  const go = useStore((s) => s.go);
  const [changing, setChanging] = useState(false);

  return (
    <>
      <PaneHead pane="lockbox" />
      <Block id="lockbox" title="Lockbox" hint="Logins, keys and 2FA codes, sealed with your master password.">
        <Line label="Lock after" hint="Of not touching a secret. The lockbox also shuts when Vesk quits.">
          {(id) => (
            <ChoiceSelect id={id} value={settings.autoLockMinutes} choices={LOCK_AFTER_MINUTES} label={lockAfterLabel}
              onChange={(n) => void saveSettings({ autoLockMinutes: n })} />
          )}
        </Line>
        <Line label="Clear copied passwords" hint="Only if the clipboard still holds the password.">
          {(id) => (
            <ChoiceSelect id={id} value={settings.clipboardClearSeconds} choices={CLEAR_SECONDS} label={clearLabel}
              onChange={(n) => void saveSettings({ clipboardClearSeconds: n })} />
          )}
        </Line>
        {initialized ? (
          <Line label="Master password" hint="Only the key wrapping changes; nothing needs re-encrypting.">
            {!changing && (
              <button type="button" className="w-button small" onClick={() => setChanging(true)}>Change…</button>
            )}
          </Line>
        ) : (
          <Line label="Master password" hint="There isn't one yet. Setting it up creates the lockbox.">
            <button type="button" className="w-button small" onClick={() => go({ view: "vault" })}>Set up the lockbox</button>
          </Line>
        )}
        {initialized && changing && <ChangePasswordForm close={() => setChanging(false)} />}
      </Block>
    </>
  );
}
