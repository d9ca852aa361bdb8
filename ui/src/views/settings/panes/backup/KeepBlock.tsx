// "Keep a copy": the folder, how often, how many, sealing, and the copies there now.
import { useCallback, useEffect, useRef, useState } from "react";
import { api } from "../../../../bridge/api";
import { chooseFolder } from "../../../../bridge/dialogs";
import { errorText } from "../../../../bridge/errorText";
import type { BackupEntry } from "../../../../wire/records";
import { useStore } from "../../../../store/store";
import { fileManagerName } from "../../../../widgets/launch";
import { baseName } from "../../../../format/paths";
import { fileSize } from "../../../../format/numbers";
import { relativeTime } from "../../../../format/time";
import { Block, Line } from "../../blocks";
import { backupFolderOf, clampKeep, copiesHint, EVERY_CHOICES, everyChoice, folderHint, KEEP_MAX, KEEP_MIN, keepShown } from "../../backupLogic";
import { SealCopies } from "./SealCopies";
import { useBusy } from "./parts";

type Copies = { state: "loading" } | { state: "ready"; copies: BackupEntry[] } | { state: "error"; error: string };

/** The folder's copies, read on open and whenever the folder or the count to keep changes. */
function useCopies(folder: string | null, keep: number): [Copies, () => void] {
  const [copies, setCopies] = useState<Copies>({ state: "loading" });
  const asked = useRef(0);
  const read = useCallback(() => {
    const n = ++asked.current;
    api.backupList().then(
      (list) => n === asked.current && setCopies({ state: "ready", copies: list }),
      (error) => n === asked.current && setCopies({ state: "error", error: errorText(error) }),
    );
  }, []);
  useEffect(read, [read, folder, keep]);
  return [copies, read];
}

type Failure = { message: string; whenMs: number } | null;

/** Why the last automatic copy failed, read with the copies: shown until a copy succeeds. */
function useLastFailure(folder: string | null, keep: number): [Failure, () => void] {
  const [failure, setFailure] = useState<Failure>(null);
  const asked = useRef(0);
  const read = useCallback(() => {
    const n = ++asked.current;
    api.appInfo().then(
      (info) => n === asked.current && setFailure(info.lastBackupFailure ?? null),
      () => undefined,
    );
  }, []);
  useEffect(read, [read, folder, keep]);
  return [failure, read];
}

function LastFailure({ failure }: { failure: Failure }) {
  if (!failure) return null;
  return (
    <p className="bk-copies-note is-error" role="alert">
      The last automatic copy failed {relativeTime(failure.whenMs, Date.now())}: {failure.message}
    </p>
  );
}

function CopyList({ copies }: { copies: Copies }) {
  const reveal = (path: string) => void useStore.getState().runWithToast(() => api.reveal(path));
  if (copies.state === "loading") return null;
  if (copies.state === "error") return <p className="bk-copies-note is-error" role="alert">{copies.error}</p>;
  if (copies.copies.length === 0) {
    return <p className="bk-copies-note">No copies yet. The first one arrives a minute after something changes.</p>;
  }
  const now = Date.now();
  return (
    <ul className="bk-copies" aria-label="Copies">
      {copies.copies.map((c) => (
        <li key={c.path} className="bk-copy">
          <span className="bk-copy-name" title={c.path}>{baseName(c.path)}</span>
          <span className="bk-copy-age">{relativeTime(c.whenMs, now)}</span>
          <span className="bk-copy-size">{fileSize(c.size)}</span>
          <button type="button" className="set-reset-link bk-copy-show" onClick={() => reveal(c.path)}>Show</button>
        </li>
      ))}
    </ul>
  );
}

function KeepField({ keep }: { keep: number }) {
  // While the field has focus it shows the typed text as long as that is what was saved.
  const [draft, setDraft] = useState<string | null>(null);
  const change = (text: string) => {
    setDraft(text);
    const next = clampKeep(text);
    if (next !== useStore.getState().settings.backupKeep) void useStore.getState().saveSettings({ backupKeep: next });
  };
  return (
    <Line label="Keep" hint="Older copies are removed once there are more than this.">
      {(id) => (
        <span className="bk-keep">
          <input
            id={id} type="number" className="ap-input bk-keep-input" min={KEEP_MIN} max={KEEP_MAX} step={1}
            value={keepShown(draft, keep)} onChange={(e) => change(e.currentTarget.value)} onBlur={() => setDraft(null)}
          />
          <span>copies</span>
        </span>
      )}
    </Line>
  );
}

export function KeepBlock() {
  const settings = useStore((s) => s.settings);
  const platform = useStore((s) => s.platform);
  const folder = backupFolderOf(settings);
  const keep = settings.backupKeep;
  const every = everyChoice(settings.backupEvery);
  const [copies, readCopies] = useCopies(folder, keep);
  const [failure, readFailure] = useLastFailure(folder, keep);
  const [copying, whileCopying] = useBusy();

  const save = useStore.getState().saveSettings;
  const choose = async () => {
    const picked = await chooseFolder("Where to keep copies");
    if (picked) await save({ backupFolder: picked });
  };
  const copyNow = () => whileCopying(async () => {
    await useStore.getState().runWithToast(() => api.backupNow(), "Copy saved.");
    readCopies();
    readFailure();
  });

  return (
    <Block
      id="keep" title="Keep a copy"
      hint="Point Vesk at a folder (a synced one, say) and it drops a fresh copy there when things change, keeping the last few."
    >
      <Line label="Folder" wide hint={<span className={folder ? "bk-mono" : undefined} title={folder ?? undefined}>{folderHint(folder)}</span>}>
        <button type="button" className="ap-button" onClick={() => void choose()}>{folder ? "Change folder…" : "Choose a folder…"}</button>
        {folder && (
          <>
            <button type="button" className="ap-button" onClick={() => void useStore.getState().runWithToast(() => api.reveal(folder))}>
              Show in {fileManagerName(platform)}
            </button>
            <button type="button" className="ap-button" onClick={() => void save({ backupFolder: null })}>Stop</button>
          </>
        )}
      </Line>
      <Line label="How often" hint={every.hint}>
        {(id) => (
          <select id={id} className="set-select" value={every.id} onChange={(e) => void save({ backupEvery: e.currentTarget.value })}>
            {EVERY_CHOICES.map((c) => <option key={c.id} value={c.id}>{c.name}</option>)}
          </select>
        )}
      </Line>
      <KeepField keep={keep} />
      <SealCopies />
      <Line label="Copies" wide hint={copiesHint(keep, folder)}>
        <button type="button" className="ap-button" disabled={!folder || copying} onClick={() => void copyNow()}>Copy now</button>
      </Line>
      {folder && <LastFailure failure={failure} />}
      {folder && <CopyList copies={copies} />}
    </Block>
  );
}
