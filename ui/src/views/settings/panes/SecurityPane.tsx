// Security & privacy: the app lock and its options, privacy, quick access and the password import.
import { useEffect, useState } from "react";
import { LockKey, ShieldCheck } from "@phosphor-icons/react";
import { useStore } from "../../../store/store";
import { Switch } from "../../../widgets/Layout";
import { Block, Line, PaneHead } from "../blocks";
import { captureHint, guardedPrompt, PIN_PROMPT } from "../securityLogic";
import { AppLockLines, type GuardedKey } from "./security/AppLockLines";
import { changeDirect, changeGuarded, openQuick, refreshSecurity, setPin } from "./security/lockActions";
import { type PromptAnswer, PasswordPrompt } from "./security/PasswordPrompt";
import { useSettingEdits } from "./useSettingEdits";
import "./security.css";

type Prompt = { kind: "config"; key: GuardedKey; on: boolean } | { kind: "pin" };

export function SecurityPane() {
  const status = useStore((s) => s.security);
  const [prompt, setPrompt] = useState<Prompt | null>(null);
  useEffect(refreshSecurity, []);

  return (
    <>
      <PaneHead pane="security" />
      <Block id="security" title="App lock" hint={status ? "Off unless you turn it on. It uses your lockbox master password." : undefined}>
        {status ? (
          <>
            {status.vaultInitialized ? (
              <AppLockLines status={status} onGuarded={(key, on) => setPrompt({ kind: "config", key, on })}
                onPin={() => setPrompt({ kind: "pin" })} />
            ) : (
              <NoLockbox />
            )}
            <PrivacyPart />
            <QuickAccessPart />
            <ImportPart />
          </>
        ) : (
          <p className="sec-note">Security settings need the desktop app.</p>
        )}
      </Block>
      <p className="sec-foot">
        <ShieldCheck size={14} weight="duotone" aria-hidden />
        {" Keys come from your master password with Argon2id and never leave this computer."}
      </p>
      {prompt && status && <PromptFor prompt={prompt} close={() => setPrompt(null)} />}
    </>
  );
}

function PromptFor({ prompt, close }: { prompt: Prompt; close: () => void }) {
  const config = useStore((s) => s.security?.config);
  if (!config) return null;
  // Cancel closes; so does a change that went through. A sentence stays in the prompt.
  const answered = (work: (answer: PromptAnswer) => Promise<string | null>) =>
    async (answer: PromptAnswer | null): Promise<string | null> => {
      const problem = answer ? await work(answer) : null;
      if (!problem) close();
      return problem;
    };
  if (prompt.kind === "pin") {
    return <PasswordPrompt {...PIN_PROMPT} pinMode done={answered((a) => setPin(a.password, a.pin))} />;
  }
  return (
    <PasswordPrompt {...guardedPrompt(prompt.key, prompt.on, config)}
      done={answered((a) => changeGuarded(prompt.key, prompt.on, a.password))} />
  );
}

function NoLockbox() {
  const go = useStore((s) => s.go);
  return (
    <div className="sec-callout">
      <LockKey size={16} aria-hidden />
      <p>
        {"App lock uses your lockbox master password, and there isn't one yet. "}
        <button type="button" className="sec-link" onClick={() => go({ view: "vault" })}>Set it up in the Lockbox</button>
      </p>
    </div>
  );
}

function PrivacyPart() {
  const config = useStore((s) => s.security?.config);
  const platform = useStore((s) => s.platform);
  if (!config) return null;
  return (
    <div className="sec-part">
      <h4>Privacy</h4>
      <Line label="Hide from screenshots and screen sharing" hint={captureHint(platform)}>
        {(id) => <Switch id={id} label="Hide from screen capture" on={config.contentProtection}
          onChange={(on) => void changeDirect("contentProtection", on)} />}
      </Line>
      <Line label="Blur Vesk when it's in the background" hint="Handy when you share your screen or step away.">
        {(id) => <Switch id={id} label="Blur when in background" on={config.blurInactive}
          onChange={(on) => void changeDirect("blurInactive", on)} />}
      </Line>
    </div>
  );
}

function QuickAccessPart() {
  const enabled = useStore((s) => s.settings.quickEnabled);
  const saveSettings = useStore((s) => s.saveSettings);
  const edits = useSettingEdits();
  return (
    <div className="sec-part">
      <h4>Quick access</h4>
      <Line label="Quick access to logins"
        hint="A small window to find a login and copy its password, username or 2FA code, from anywhere.">
        <input className="sec-input is-shortcut" aria-label="Quick access shortcut" spellCheck={false}
          value={edits.value("quickShortcut")}
          onChange={(e) => edits.edit("quickShortcut", e.target.value)}
          onBlur={() => edits.leave("quickShortcut")} />
        <Switch label="Enable quick access shortcut" on={enabled}
          onChange={(on) => void saveSettings({ quickEnabled: on })} />
        <button type="button" className="w-button small" onClick={openQuick}>Open</button>
      </Line>
    </div>
  );
}

function ImportPart() {
  const go = useStore((s) => s.go);
  return (
    <div className="sec-part">
      <h4>Bring your passwords</h4>
      <Line label="Import from another password manager"
        hint="Bitwarden, 1Password, LastPass, KeePass, Chrome, Edge, Firefox, Dashlane, Proton Pass and more.">
        <button type="button" className="w-button small" onClick={() => go({ view: "vault", tab: "import" })}>
          Import passwords
        </button>
      </Line>
    </div>
  );
}
