// The editor for a new or existing login: filled from the sealed copy, checked, then sealed again.
import { useEffect, useRef, useState } from "react";
import { api } from "../../bridge/api";
import type { TotpCheck } from "../../wire/records";
import { useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { GeneratorPanel } from "./GeneratorPanel";
import { EyeIcon, LockIcon } from "./icons";
import { refreshVaultStatus, run_lockbox_command } from "./lockboxCommand";
import { keepLoginDraft, type LoginForm } from "./loginDraft";
import { totpCheckText } from "./logins";
import { Modal } from "../../widgets/Modal";
import { StrengthMeter } from "../../lockbox/StrengthMeter";
import { TagField } from "./TagField";

export const TOTP_CHECK_MS = 250;

type Form = LoginForm;

const text = (v: unknown) => (typeof v === "string" ? v : "");

function useTotpCheck(code: string): TotpCheck | null | "pending" {
  const [check, setCheck] = useState<TotpCheck | null | "pending">(null);
  useEffect(() => {
    const secret = code.trim();
    if (secret === "") {
      setCheck(null);
      return;
    }
    setCheck("pending");
    let live = true;
    const timer = setTimeout(() => {
      api.vaultTotpCheck(secret).then(
        (c) => live && setCheck(c),
        () => live && setCheck({ ok: false, issuer: null, account: null, digits: null, period: null }),
      );
    }, TOTP_CHECK_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [code]);
  return check;
}

export function LoginEditor({ item, draft, onClose: close }: { item: Item | null; draft?: Form; onClose: () => void }) {
  const isNew = item === null;
  const [form, setForm] = useState<Form | null>(draft ?? (isNew
    ? { name: "", url: "", username: "", password: "", totp: "", notes: "", tags: [] }
    : null));
  // The editor goes away without Cancel or Save when the lockbox or the app locks: what was
  // typed is kept for the next time the lockbox opens.
  const touched = useRef(draft !== undefined);
  const closed = useRef(false);
  const latest = useRef(form);
  latest.current = form;
  const onClose = () => {
    closed.current = true;
    close();
  };
  const itemId = item?.id ?? null;
  const keptId = useRef(itemId);
  keptId.current = itemId;
  useEffect(() => () => {
    if (!closed.current && touched.current && latest.current) {
      keepLoginDraft({ itemId: keptId.current, form: latest.current });
    }
  }, []);
  const [shown, setShown] = useState(isNew);
  const passwordRef = useRef<HTMLInputElement>(null);
  const [generating, setGenerating] = useState(isNew);
  const [saving, setSaving] = useState(false);
  const check = useTotpCheck(form?.totp ?? "");

  useEffect(() => {
    if (!item || draft) return;
    let live = true;
    void run_lockbox_command(() => api.vaultReveal(item.id)).then((plain) => {
      if (!live || !plain) return;
      const d = plain.data ?? {};
      setForm({
        name: plain.title || item.title, url: text(d.url), username: text(d.username), password: text(d.password),
        totp: text(d.totp), notes: text(d.notes), tags: [...item.tags],
      });
    });
    return () => {
      live = false;
    };
  }, [item]);

  const set = (patch: Partial<Form>) => {
    touched.current = true;
    setForm((f) => (f ? { ...f, ...patch } : f));
  };
  const codeBlocked = form !== null && form.totp.trim() !== "" && !(check !== null && check !== "pending" && check.ok);
  const canSave = form !== null && !saving && form.name.trim() !== "" && !codeBlocked;

  const save = async () => {
    if (!form || !canSave) return;
    setSaving(true);
    const data = {
      username: form.username.trim(), password: form.password, url: form.url.trim(),
      totp: form.totp.trim(), notes: form.notes,
    };
    const store = useStore.getState();
    if (item) {
      const ok = await store.update(item.id, { title: form.name.trim(), data, tags: form.tags });
      void refreshVaultStatus();
      if (ok) onClose();
      else setSaving(false);
    } else {
      const made = await store.create({ kind: "secret", title: form.name.trim(), data, tags: form.tags });
      void refreshVaultStatus();
      if (made) {
        onClose();
        useStore.getState().replace({ view: "vault", id: made.id });
      } else setSaving(false);
    }
  };

  const footer = (
    <>
      <button type="button" className="vault-button" onClick={onClose}>Cancel</button>
      <button type="button" className="vault-primary" disabled={!canSave} onClick={() => void save()}>
        <LockIcon /> {isNew ? "Lock it away" : "Save"}
      </button>
    </>
  );

  return (
    <Modal className="vault-dialog" title={isNew ? "New login" : `Edit ${item.title}`} lede="Sealed on this machine the moment you save."
      onClose={onClose} footer={footer}>
      {form === null ? (
        <p className="vault-opening">Opening…</p>
      ) : (
        <form className="vault-form editor" onSubmit={(e) => { e.preventDefault(); void save(); }}>
          <label className="vault-field"><span>Name</span>
            <input value={form.name} onChange={(e) => set({ name: e.target.value })} />
          </label>
          <label className="vault-field"><span>Website</span>
            <input value={form.url} inputMode="url" onChange={(e) => set({ url: e.target.value })} />
          </label>
          <label className="vault-field"><span>Username or email</span>
            <input value={form.username} autoComplete="off" onChange={(e) => set({ username: e.target.value })} />
          </label>
          <div className="vault-field">
            <label htmlFor="vault-editor-password">Password</label>
            <div className="vault-input-row">
              <input ref={passwordRef} id="vault-editor-password" type={shown ? "text" : "password"} value={form.password}
                autoComplete="new-password" spellCheck={false} onChange={(e) => set({ password: e.target.value })} />
              <button type="button" className="vault-icon-button" aria-label={shown ? "Hide password" : "Show password"}
                title={shown ? "Hide" : "Show"} onClick={() => setShown(!shown)}><EyeIcon off={shown} /></button>
              <button type="button" className={`vault-button${generating ? " on" : ""}`} aria-pressed={generating}
                onClick={() => setGenerating(!generating)}>Generate</button>
            </div>
          </div>
          {form.password !== "" && <StrengthMeter password={form.password} />}
          {generating && (
            <GeneratorPanel onUse={(password) => {
              set({ password });
              setShown(true);
              setGenerating(false);
              // The panel and its button go away: the field that took the password keeps the keyboard.
              passwordRef.current?.focus();
            }} />
          )}
          <label className="vault-field"><span>One-time code <em>(optional)</em></span>
            <input value={form.totp} placeholder="Paste the otpauth:// link or the secret key" spellCheck={false}
              onChange={(e) => set({ totp: e.target.value })} />
          </label>
          {check !== null && check !== "pending" && (
            <p className={check.ok ? "vault-hint ok" : "vault-error"} role={check.ok ? undefined : "alert"}>
              {totpCheckText(check)}
            </p>
          )}
          <label className="vault-field"><span>Notes</span>
            <textarea rows={3} value={form.notes} placeholder="Recovery codes, security questions, anything else"
              onChange={(e) => set({ notes: e.target.value })} />
          </label>
          <TagField label="Tags" tags={form.tags} onChange={(tags) => set({ tags })} />
        </form>
      )}
    </Modal>
  );
}
