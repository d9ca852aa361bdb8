// One login: its fields, health notes, live code and the actions on it. A
// revealed secret lives here only and goes when another login is shown.
import { useEffect, useRef, useState } from "react";
import { api } from "../../bridge/api";
import type { HealthEntry, SecretPlain } from "../../wire/records";
import { useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { ItemIcon } from "../../itemlook/IconLook";
import { LinkedSection } from "../../widgets/LinkedSection";
import { CopyButton } from "./CopyButton";
import { urlHost } from "./import/rules";
import { run_lockbox_command } from "./lockboxCommand";
import { healthNotes, monogram, summaryOf } from "./logins";
import { StrengthMeter } from "../../lockbox/StrengthMeter";
import { TagField } from "./TagField";
import { TotpCode } from "./TotpCode";

export const SHOW_PASSWORD_MS = 20_000;
export const BULLETS = "•••••••••••••";

export async function confirmDelete(item: Item): Promise<void> {
  const store = useStore.getState();
  const yes = await store.confirm({
    title: `Delete “${item.title || "Untitled"}”?`, confirm: "Delete login", danger: true,
  });
  if (!yes) return;
  await useStore.getState().remove(item.id);
  useStore.getState().replace({ view: "vault" });
}

export function LoginDetail({ item, health, onEdit }: { item: Item; health?: HealthEntry; onEdit: () => void }) {
  const s = summaryOf(item);
  const [plain, setPlain] = useState<SecretPlain | null>(null);
  const [showPassword, setShowPassword] = useState(false);
  const [showNotes, setShowNotes] = useState(false);
  const [menu, setMenu] = useState(false);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => () => {
    if (hideTimer.current) clearTimeout(hideTimer.current);
  }, []);

  const reveal = async (): Promise<SecretPlain | null> => {
    if (plain) return plain;
    const got = await run_lockbox_command(() => api.vaultReveal(item.id));
    if (!got) return null;
    setPlain(got);
    return got;
  };

  const show = async () => {
    if (!(await reveal())) return;
    setShowPassword(true);
    if (hideTimer.current) clearTimeout(hideTimer.current);
    hideTimer.current = setTimeout(() => setShowPassword(false), SHOW_PASSWORD_MS);
  };
  const hide = () => {
    if (hideTimer.current) clearTimeout(hideTimer.current);
    setShowPassword(false);
  };

  const password = typeof plain?.data.password === "string" ? plain.data.password : "";
  const notes = typeof plain?.data.notes === "string" ? plain.data.notes : "";
  const host = urlHost(s.url);

  return (
    <article className="vault-detail" aria-label={item.title || "Untitled"}>
      <header className="vault-detail-head">
        <ItemIcon item={item} size={56} fallback={<span className="vault-monogram big" aria-hidden="true">{monogram(item.title)}</span>} />
        <div className="vault-detail-names">
          <p className="vault-eyebrow">Lockbox</p>
          <h2 className="vault-detail-title">{item.title || "Untitled"}</h2>
          {host && <p className="vault-muted">{host}</p>}
        </div>
        <div className="vault-detail-actions">
          <button type="button" className="vault-button" onClick={onEdit}>Edit</button>
          <div className="vault-menu-wrap">
            <button type="button" className="vault-button" aria-haspopup="menu" aria-expanded={menu} onClick={() => setMenu(!menu)}>More</button>
            {menu && (
              <div className="vault-menu" role="menu" onMouseLeave={() => setMenu(false)}>
                <button type="button" role="menuitem" onClick={() => {
                  setMenu(false);
                  void useStore.getState().update(item.id, { pinned: !item.pinned });
                }}>{item.pinned ? "Unpin from sidebar" : "Pin to sidebar"}</button>
                <button type="button" role="menuitem" className="danger" onClick={() => {
                  setMenu(false);
                  void confirmDelete(item);
                }}>Delete login</button>
              </div>
            )}
          </div>
        </div>
      </header>

      <section className="vault-section">
        <h3 className="vault-label">Username</h3>
        <div className="vault-value-row">
          <span className="vault-value">{s.username || "—"}</span>
          {s.username && <CopyButton id={item.id} field="username" label="Username" />}
        </div>
      </section>

      <section className="vault-section">
        <h3 className="vault-label">Password</h3>
        <div className="vault-value-row">
          <span className={`vault-value mono${showPassword ? " revealed" : ""}`} data-testid="password-value">
            {s.hasPassword ? (showPassword ? password : BULLETS) : "—"}
          </span>
          {s.hasPassword && (
            <>
              {showPassword ? (
                <button type="button" className="vault-button" title="Hide" onClick={hide}>Hide password</button>
              ) : (
                <button type="button" className="vault-button" title="Show for 20 seconds" onClick={() => void show()}>Show password</button>
              )}
              <CopyButton id={item.id} field="password" label="Password" />
            </>
          )}
        </div>
        {showPassword && password !== "" && <StrengthMeter password={password} />}
        {s.hasPassword && healthNotes(health).length > 0 && (
          <ul className="vault-chips">
            {healthNotes(health).map((n) => <li key={n.text} className={`vault-chip ${n.tone}`}>{n.text}</li>)}
          </ul>
        )}
      </section>

      <section className="vault-section">
        <h3 className="vault-label">Website</h3>
        <div className="vault-value-row">
          <span className="vault-value">{s.url || "—"}</span>
          {s.url && (
            <button type="button" className="vault-button" onClick={() => void run_lockbox_command(() => api.openUrl(s.url))}>
              Open website
            </button>
          )}
        </div>
      </section>

      {s.hasTotp && (
        <section className="vault-section">
          <h3 className="vault-label">One-time code</h3>
          <TotpCode id={item.id} />
        </section>
      )}

      {s.hasNotes && (
        <section className="vault-section">
          <h3 className="vault-label">Notes</h3>
          {showNotes ? (
            <>
              <pre className="vault-notes">{notes}</pre>
              <button type="button" className="vault-button" onClick={() => setShowNotes(false)}>Hide</button>
            </>
          ) : (
            <button type="button" className="vault-button" onClick={() => void reveal().then((p) => p && setShowNotes(true))}>
              Show notes
            </button>
          )}
        </section>
      )}

      <section className="vault-section">
        <TagField label="Tags" tags={item.tags} onChange={(tags) => void useStore.getState().update(item.id, { tags })} />
      </section>

      <LinkedSection item={item} title="Used by" />
    </article>
  );
}
