// The lockbox view: the setup or unlock screen, or the list of logins beside one login's detail.
import { useEffect, useMemo, useRef, useState } from "react";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import type { HealthEntry } from "../../wire/records";
import { useListKeys } from "../../hooks/useListKeys";
import { useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { ItemIcon } from "../../itemlook/IconLook";
import { copyField } from "./CopyButton";
import { ImportIcon, LockIcon, ShieldIcon } from "./icons";
import { ImportDialog } from "./import/ImportDialog";
import { confirmDelete, LoginDetail } from "./LoginDetail";
import { LoginEditor } from "./LoginEditor";
import { type LoginForm, peekLoginDraft, takeLoginDraft } from "./loginDraft";
import { chipCounts, dotTitle, filterLogins, type HealthChip, isLogin, marksOf, monogram, secondLine, summaryOf } from "./logins";
import { SetupScreen, UnlockScreen } from "./VaultGate";
import "./vault.css";

type Editing = { item: Item | null; draft?: LoginForm } | null;

function useHealth(items: Item[], unlocked: boolean): Map<string, HealthEntry> {
  const [health, setHealth] = useState(new Map<string, HealthEntry>());
  useEffect(() => {
    if (!unlocked) {
      setHealth(new Map());
      return;
    }
    let live = true;
    api.vaultHealth().then(
      (list) => live && setHealth(new Map(list.map((h) => [h.id, h]))),
      () => live && setHealth(new Map()),
    );
    return () => {
      live = false;
    };
  }, [items, unlocked]);
  return health;
}

const CHIPS: [Exclude<HealthChip, "all">, string][] = [["weak", "Weak"], ["reused", "Reused"], ["old", "Over a year old"]];

function LockboxSplit() {
  const items = useStore((s) => s.items);
  const route = useStore((s) => s.route);
  const logins = useMemo(() => items.filter(isLogin), [items]);
  const health = useHealth(items, true);
  const [chip, setChip] = useState<HealthChip>("all");
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<Editing>(null);
  const [importing, setImporting] = useState(false);
  const listRef = useRef<HTMLDivElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const detailRef = useRef<HTMLDivElement>(null);

  const shown = useMemo(() => filterLogins(logins, health, chip, search), [logins, health, chip, search]);
  const counts = useMemo(() => chipCounts(logins, health), [logins, health]);
  const selected = route.id ? logins.find((it) => it.id === route.id) ?? null : shown[0] ?? null;
  const index = selected ? shown.findIndex((it) => it.id === selected.id) : -1;

  // A login left half written when the lockbox locked opens again as it was.
  useEffect(() => {
    const kept = peekLoginDraft();
    if (!kept || editing) return;
    const item = kept.itemId === null ? null : logins.find((it) => it.id === kept.itemId);
    if (item === undefined) return;
    takeLoginDraft();
    setEditing({ item, draft: kept.form });
  }, [logins, editing]);

  useEffect(() => {
    if (route.tab !== "new" && route.tab !== "import") return;
    if (route.tab === "new") setEditing({ item: null });
    else setImporting(true);
    useStore.getState().replace({ view: "vault", id: route.id });
  }, [route.tab, route.id]);

  const select = (it: Item) => useStore.getState().replace({ view: "vault", id: it.id });
  const modalOpen = editing !== null || importing;
  const { armed } = useListKeys({
    count: shown.length,
    index,
    setIndex: (i) => shown[i] && select(shown[i]),
    onOpen: (i) => {
      if (!shown[i]) return;
      select(shown[i]);
      requestAnimationFrame(() => detailRef.current?.querySelector<HTMLElement>("button")?.focus());
    },
    onEdit: (i) => shown[i] && setEditing({ item: shown[i] }),
    onDelete: (i) => shown[i] && void confirmDelete(shown[i]),
    extra: { c: (i) => shown[i] && void copyField(shown[i].id, "password", "Password") },
    containerRef: listRef,
    searchRef,
    enabled: !modalOpen,
  });

  const showChips = chip !== "all" || counts.weak + counts.reused + counts.old > 0;
  const lock = () => api.vaultLock().then((s) => useStore.getState().setVault(s), (e) => useStore.getState().toast(errorText(e), "error"));

  return (
    <div className="vault-split">
      <aside className="vault-list-side">
        <div className="vault-list-head">
          <h1 className="vault-list-title">Lockbox</h1>
          <div className="vault-head-buttons">
            <button type="button" className="vault-icon-button" aria-label="Import passwords" title="Import from another password manager"
              onClick={() => setImporting(true)}><ImportIcon /></button>
            <button type="button" className="vault-icon-button" aria-label="Lock now" title="Lock now (Ctrl Shift L)"
              onClick={() => void lock()}><LockIcon /></button>
            <button type="button" className="vault-primary small" onClick={() => setEditing({ item: null })}>New</button>
          </div>
        </div>
        <input ref={searchRef} className="vault-search" type="search" placeholder="Search logins" aria-label="Search logins"
          value={search} onChange={(e) => setSearch(e.target.value)} />
        {showChips && (
          <div className="vault-health-chips" role="group" aria-label="Password health">
            <button type="button" className={`vault-filter${chip === "all" ? " on" : ""}`} aria-pressed={chip === "all"} onClick={() => setChip("all")}>All</button>
            {CHIPS.map(([id, label]) => (
              <button key={id} type="button" className={`vault-filter${chip === id ? " on" : ""}`} aria-pressed={chip === id}
                onClick={() => setChip(id)}>{`${label} ${counts[id]}`}</button>
            ))}
          </div>
        )}
        <div ref={listRef} className="vault-list" role="listbox" aria-label="Logins">
          {shown.length === 0 ? (
            <p className="vault-empty">{logins.length > 0 ? "Nothing matches." : "The lockbox is empty."}</p>
          ) : shown.map((it) => {
            const s = summaryOf(it);
            const dot = s.hasPassword ? dotTitle(marksOf(health.get(it.id))) : null;
            const isSelected = selected?.id === it.id;
            return (
              <div key={it.id} role="option" aria-selected={isSelected} tabIndex={-1}
                className={`vault-row${isSelected ? " selected" : ""}${isSelected && armed ? " kb-focus" : ""}${it.archived ? " archived" : ""}`}
                onClick={() => select(it)} onDoubleClick={() => setEditing({ item: it })}>
                <ItemIcon item={it} size={32} fallback={<span className="vault-monogram" aria-hidden="true">{monogram(it.title)}</span>} />
                <span className="vault-row-text">
                  <span className="vault-row-title">
                    <span className="vault-row-name" dir="auto">{it.title || "Untitled"}</span>
                    {dot && <span className="vault-dot" title={dot} role="img" aria-label="Needs attention" />}
                    {s.hasTotp && <span className="vault-shield" role="img" aria-label="Has 2FA"><ShieldIcon /></span>}
                  </span>
                  <span className="vault-row-sub">{secondLine(s)}</span>
                </span>
              </div>
            );
          })}
        </div>
      </aside>
      <div ref={detailRef} className="vault-detail-side">
        {selected ? (
          <LoginDetail key={selected.id} item={selected} health={health.get(selected.id)} onEdit={() => setEditing({ item: selected })} />
        ) : (
          <div className="vault-nothing">
            <h2>Nothing locked away yet.</h2>
            <button type="button" className="vault-primary" onClick={() => setEditing({ item: null })}>Add a login</button>
            <p className="vault-muted">Passwords are copied from the backend and wiped from the clipboard after a few seconds, and kept out of Windows clipboard history.</p>
          </div>
        )}
      </div>
      {editing && <LoginEditor item={editing.item} draft={editing.draft} onClose={() => setEditing(null)} />}
      {importing && <ImportDialog onClose={() => setImporting(false)} />}
    </div>
  );
}

export function VaultView() {
  const vault = useStore((s) => s.vault);
  if (!vault.initialized) return <SetupScreen />;
  if (!vault.unlocked) return <UnlockScreen />;
  return <LockboxSplit />;
}
