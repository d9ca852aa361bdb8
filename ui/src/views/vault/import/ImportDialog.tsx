// Import from another password manager: choose a file, look over what was
// found, seal the chosen entries in one call.
import { useEffect, useMemo, useRef, useState } from "react";
import { api } from "../../../bridge/api";
import { choosePasswordExport } from "../../../bridge/dialogs";
import { errorText } from "../../../bridge/errorText";
import { inShell } from "../../../bridge/ipc";
import { useStore } from "../../../store/store";
import { Modal } from "../../../widgets/Modal";
import {
  chosenCandidates, type KnownSecrets, kindCounts, lockboxIdsToCompare, lockboxLogins, markDuplicates, secretKey,
  toImportEntry,
} from "./dupes";
import { parse_export_bytes } from "./parse";
import { type ImportKind, type ImportParseResult, KIND_LABELS, KIND_ORDER } from "./types";

export const TABLE_ROWS = 150;
// The native read refuses bigger files with the same sentence.
export const EXPORT_MAX_BYTES = 62_914_560;
const TOO_BIG = "That file is over 60 MB, which is bigger than any password export.";

const HOW_TO: [string, string][] = [
  ["Bitwarden", "Tools → Export vault → File format .json (not the encrypted kind) or .csv; folders come across as tags"],
  ["1Password", "File → Export → choose your account → 1PUX (keeps one-time codes and tags) or CSV"],
  ["Chrome, Edge, Brave", "Settings → Passwords (Password Manager) → Export passwords"],
  ["Firefox", "Passwords → ⋯ menu → Export passwords"],
  ["KeePass / KeePassXC", "File → Export → KeePass XML, or Database → Export → CSV"],
  ["LastPass", "Account → Advanced options → Export → LastPass CSV"],
  ["Dashlane, Proton Pass, NordPass", "Settings → Export → CSV"],
];

type Step =
  | { step: "choose" }
  | { step: "preview"; result: ImportParseResult; path: string | null; name: string }
  | { step: "done"; added: number; skipped: number; path: string | null };

const fileName = (path: string) => path.slice(Math.max(path.lastIndexOf("\\"), path.lastIndexOf("/")) + 1);
const count = (n: number) => n.toLocaleString();
const readsAsBytes = (name: string) => /\.(1pux|zip)$/i.test(name);

function base64Bytes(text: string): Uint8Array {
  const raw = atob(text);
  const out = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i += 1) out[i] = raw.charCodeAt(i);
  return out;
}

/** The URL as the table shows it: no scheme, "www." or path. */
export function siteText(url: string): string {
  const bare = url.trim().replace(/^[a-z][a-z0-9+.-]*:\/\//i, "").replace(/^www\./i, "");
  return bare.split(/[/?#]/)[0] || "—";
}

// Each step is a dialog of its own (keyed), so the modal focus hook runs again and the focus never
// stays on a button the step before took away.
export function ImportDialog({ onClose }: { onClose: () => void }) {
  const items = useStore((s) => s.items);
  const [state, setState] = useState<Step>({ step: "choose" });
  const [kinds, setKinds] = useState(new Set<ImportKind>(KIND_ORDER));
  const [skipDupes, setSkipDupes] = useState(true);
  const [keepFolders, setKeepFolders] = useState(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [deleted, setDeleted] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  const parse = (bytes: Uint8Array, name: string, path: string | null) => {
    const result = parse_export_bytes(bytes, name);
    setKinds(new Set(KIND_ORDER));
    setState({ step: "preview", result, path, name });
  };

  const chooseDesktop = async () => {
    const path = await choosePasswordExport();
    if (!path) return;
    setBusy(true);
    setError(null);
    try {
      const name = fileName(path);
      const bytes = readsAsBytes(name)
        ? base64Bytes(await api.importReadBytes(path))
        : new TextEncoder().encode(await api.importReadFile(path));
      parse(bytes, name, path);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const choosePicked = async (file: File | undefined) => {
    if (input.current) input.current.value = "";
    if (!file) return;
    setError(null);
    if (file.size > EXPORT_MAX_BYTES) return setError(TOO_BIG);
    setBusy(true);
    try {
      parse(new Uint8Array(await file.arrayBuffer()), file.name, null);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const preview = state.step === "preview" ? state : null;
  const [known, setKnown] = useState<KnownSecrets>(new Map());
  // Only the lockbox entries of a login the file repeats are opened, to compare their secrets.
  useEffect(() => {
    setKnown(new Map());
    if (!preview) return;
    let live = true;
    const logins = lockboxLogins(items);
    const loginOf = new Map([...logins].flatMap(([login, ids]) => ids.map((id) => [id, login] as const)));
    const ids = lockboxIdsToCompare(preview.result.entries, logins);
    void (async () => {
      const next: KnownSecrets = new Map();
      for (const id of ids) {
        const plain = await api.vaultReveal(id).catch(() => null);
        if (!live) return;
        const login = loginOf.get(id);
        if (!plain || login === undefined) continue;
        next.set(login, (next.get(login) ?? new Set<string>()).add(secretKey(plain.data ?? {})));
      }
      if (live && next.size > 0) setKnown(next);
    })();
    return () => {
      live = false;
    };
  }, [preview?.result, items]);
  const dupes = useMemo(() => (preview ? markDuplicates(preview.result.entries, known) : []), [preview?.result, known]);
  const chosen = preview ? chosenCandidates(preview.result.entries, dupes, { kinds, skipDuplicates: skipDupes }) : [];
  const inLockbox = dupes.filter((d) => d === "lockbox").length;
  const inFile = dupes.filter((d) => d === "file").length;
  const dupeCount = inLockbox + inFile;
  const skipText = [
    inLockbox > 0 ? `${count(inLockbox)} already in the lockbox` : "",
    inFile > 0 ? `${count(inFile)} repeated in this file` : "",
  ].filter((t) => t !== "").join(" and ");

  const runImport = async () => {
    if (!preview || chosen.length === 0) return;
    setBusy(true);
    setError(null);
    try {
      const entries = chosen.map((c) => toImportEntry(c, preview.result.sourceId, keepFolders));
      const added = await api.vaultImport(entries);
      await useStore.getState().reload().catch(() => {});
      setState({
        step: "done", added,
        skipped: preview.result.entries.length - chosen.length + preview.result.skipped,
        path: preview.path,
      });
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const deleteExport = async (path: string) => {
    try {
      await api.importDeleteFile(path);
      useStore.getState().toast("Export file deleted");
      setDeleted(true);
    } catch (e) {
      useStore.getState().toast(errorText(e), "error");
    }
  };

  const errorLine = error && <p className="vault-error" role="alert">{error}</p>;

  if (state.step === "done") {
    return (
      <Modal key="done" className="vault-dialog" title="Imported" onClose={onClose} footer={<button type="button" className="vault-primary" onClick={onClose}>Done</button>}>
        <div className="import-done">
          <p className="import-count">{state.added === 1 ? `${count(1)} entry locked away.` : `${count(state.added)} entries locked away.`}</p>
          {state.skipped > 0 && <p className="vault-muted">{`${count(state.skipped)} skipped (duplicates, unticked types or empty rows).`}</p>}
          <div className="vault-callout warn">
            <p>The export file still holds every password in plain text. Delete it (and empty the Recycle Bin or Trash if it went there).</p>
            {state.path && !deleted && (
              <button type="button" className="vault-button danger" onClick={() => void deleteExport(state.path!)}>Delete the export file now</button>
            )}
          </div>
        </div>
      </Modal>
    );
  }

  if (preview) {
    const { result } = preview;
    const lede = `${preview.name} · ${count(result.entries.length)} found${result.skipped > 0 ? ` · ${count(result.skipped)} empty rows ignored` : ""}`;
    const footer = (
      <>
        <button type="button" className="vault-button" onClick={() => { setError(null); setState({ step: "choose" }); }}>Pick another file</button>
        <span className="vault-spacer" />
        <button type="button" className="vault-button" onClick={onClose}>Cancel</button>
        <button type="button" className="vault-primary" disabled={busy || chosen.length === 0} onClick={() => void runImport()}>
          {busy ? "Sealing…" : `Import ${count(chosen.length)}`}
        </button>
      </>
    );
    return (
      <Modal key="preview" className="vault-dialog" wide title={`Import from ${result.source}`} lede={lede} onClose={onClose} footer={footer}>
        {result.warnings.map((w) => <p key={w} className="vault-callout warn">{w}</p>)}
        <div className="import-kinds" role="group" aria-label="Kinds">
          {kindCounts(result.entries).map(([kind, n]) => (
            <button key={kind} type="button" className={`vault-filter${kinds.has(kind) ? " on" : ""}`} aria-pressed={kinds.has(kind)}
              onClick={() => {
                const next = new Set(kinds);
                if (next.has(kind)) next.delete(kind);
                else next.add(kind);
                setKinds(next);
              }}>{`${KIND_LABELS[kind]} ${count(n)}`}</button>
          ))}
        </div>
        <div className="import-switches">
          {dupeCount > 0 ? (
            <label className="vault-switch">
              <input type="checkbox" role="switch" checked={skipDupes} onChange={(e) => setSkipDupes(e.target.checked)} />
              <span>Skip duplicates</span>
              <span className="vault-muted">{`Skip ${skipText}`}</span>
            </label>
          ) : <p className="vault-muted">No duplicates found</p>}
          <label className="vault-switch">
            <input type="checkbox" role="switch" checked={keepFolders} onChange={(e) => setKeepFolders(e.target.checked)} />
            <span>Keep folders as tags</span>
          </label>
        </div>
        <div className="import-table-wrap">
          <table className="import-table">
            <thead><tr><th>Name</th><th>Username</th><th>Site</th><th>Has</th></tr></thead>
            <tbody>
              {result.entries.slice(0, TABLE_ROWS).map((c, i) => (
                <tr key={i} className={kinds.has(c.kind) ? undefined : "dim"}>
                  <td>{c.title}{dupes[i] && <span className="import-stamp">dupe</span>}</td>
                  <td>{c.username || "—"}</td>
                  <td>{c.url ? siteText(c.url) : "—"}</td>
                  <td><span className="import-has">
                    {c.password && <span>pw</span>}
                    {c.totp && <span>2fa</span>}
                    {c.notes && <span>notes</span>}
                    {c.kind !== "login" && <span>{c.kind}</span>}
                  </span></td>
                </tr>
              ))}
            </tbody>
          </table>
          {result.entries.length > TABLE_ROWS && <p className="vault-muted">{`and ${count(result.entries.length - TABLE_ROWS)} more`}</p>}
        </div>
        <p className="vault-muted small">{`Everything is read on this computer and sealed straight into the lockbox. Imported entries get the tags #imported and #${result.sourceId}.`}</p>
        {errorLine}
      </Modal>
    );
  }

  return (
    <Modal key="choose" className="vault-dialog" wide title="Import passwords" lede="Bring logins, secure notes and cards from another password manager." onClose={onClose}>
      <button type="button" className="import-choose" disabled={busy}
        onClick={() => (inShell ? void chooseDesktop() : input.current?.click())}>
        <strong>{busy ? "Reading…" : "Choose an export file"}</strong>
        <span>CSV, JSON, XML or a 1Password .1pux</span>
      </button>
      <input ref={input} type="file" hidden accept=".csv,.json,.xml,.txt,.1pux,.zip" data-testid="import-file"
        onChange={(e) => void choosePicked(e.target.files?.[0])} />
      {errorLine}
      <h3 className="vault-label">How to export</h3>
      <dl className="import-howto">
        {HOW_TO.map(([name, text]) => (
          <div key={name}><dt>{name}</dt><dd>{text}</dd></div>
        ))}
      </dl>
    </Modal>
  );
}
