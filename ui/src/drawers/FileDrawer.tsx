// One agent file in the drawer: read as a document or written, saved only over the text it was read as.
import { useCallback, useEffect, useRef, useState } from "react";
import { Code, FolderOpen, LockSimple, X } from "@phosphor-icons/react";
import { baseName } from "../format/paths";
import { fileSize } from "../format/numbers";
import { relativeTime } from "../format/time";
import { api } from "../bridge/api";
import { readProjectInstructionsOption } from "../bridge/agentFilesMemo";
import { errorText } from "../bridge/errorText";
import type { AgentFile } from "../wire/records";
import { useStore } from "../store/store";
import { PlainWriter } from "../widgets/PlainWriter";
import { projectFolders } from "../widgets/items";
import { ScopeStamp, Segmented } from "../widgets/Layout";
import { fileManagerName, launchActions } from "../widgets/launch";
import { Drawer } from "../widgets/Modal";
import { fileIsReadOnly, fileTemplate, isMarkdownPath, providerLabel } from "./drawerRules";
import { InstructionDocument } from "./InstructionDocument";
import { chordKey } from "../keys/keyNames";

type Mode = "read" | "write";


export function FileDrawer({ file, readOnly: asked, onClose }: { file: AgentFile; readOnly?: boolean; onClose: () => void }) {
  const readOnly = fileIsReadOnly(file, asked);
  const markdown = isMarkdownPath(file.path);
  const [exists, setExists] = useState(file.exists);
  const [mode, setMode] = useState<Mode>(readOnly || file.exists ? "read" : "write");
  const [saved, setSaved] = useState<string | null>(file.exists ? null : "");
  const [text, setText] = useState(file.exists ? "" : fileTemplate(file));
  const [loadError, setLoadError] = useState<string | null>(null);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);
  const platform = useStore((s) => s.platform);
  const name = file.name || baseName(file.path);

  useEffect(() => {
    if (!file.exists) return;
    let live = true;
    api.readFile(file.path).then(
      (content) => {
        if (!live) return;
        setSaved(content);
        setText(content);
      },
      (e) => live && setLoadError(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, [file.path, file.exists]);

  const loaded = saved !== null;
  const changed = loaded && saved !== text;
  const state = useRef({ text, saved, exists, loaded });
  state.current = { text, saved, exists, loaded };

  const save = useCallback(async () => {
    const now = state.current;
    // A second Ctrl S finds the text saved already: nothing is written twice.
    if (readOnly || savingRef.current || !now.loaded || (now.exists && now.saved === now.text)) return;
    savingRef.current = true;
    setSaving(true);
    setSaveError(null);
    try {
      await api.saveAgentFile(
        file.path, now.text, now.exists ? now.saved : null, projectFolders(useStore.getState().items), readProjectInstructionsOption(),
      );
      // Seen at once by a press that comes before the next render.
      state.current = { ...state.current, saved: now.text, exists: true };
      setSaved(now.text);
      setExists(true);
      useStore.getState().bumpFiles();
      useStore.getState().toast(`Saved ${name}`);
    } catch (e) {
      setSaveError(errorText(e));
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  }, [file.path, name, readOnly]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && !e.altKey && chordKey(e) === "s") {
        e.preventDefault();
        void save();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [save]);

  const close = useCallback(async () => {
    if (savingRef.current) return;
    const now = state.current;
    if (now.loaded && now.saved !== now.text) {
      const yes = await useStore.getState().confirm({
        title: "Leave without saving?",
        body: `Your changes to ${name} will be lost.`,
        confirm: "Discard changes",
        danger: true,
      });
      if (!yes) return;
    }
    onClose();
  }, [name, onClose]);

  const pluginFile = file.scope === "plugin" && readOnly;
  const saveLabel = saving ? "Saving…" : exists ? "Save" : "Create file";
  let body;
  if (!loaded && !loadError) body = <p className="d-note">Reading the file…</p>;
  else if (!loaded) body = null;
  else if (!markdown) body = <pre className="d-pre">{text}</pre>;
  else if (mode === "read") body = text.trim() === "" ? <p className="d-note">Empty file.</p> : <InstructionDocument source={text} name={name} />;
  else body = <PlainWriter value={text} onChange={setText} mono label={name} placeholder="Write instructions for your agents…" />;

  return (
    <Drawer label={name} onClose={() => void close()} className="file-drawer">
      <header className="d-head">
        <div className="d-head-text">
          <div className="d-stamp-line"><ScopeStamp scope={file.scope} /> <span className="d-kind">{file.kind}</span></div>
          <h2 className="d-title">{name}</h2>
          <code className="d-path">{file.path}</code>
          <div className="d-meta">
            {exists && file.size > 0 && <span>{fileSize(file.size)}</span>}
            {exists && file.modified ? <span>edited {relativeTime(file.modified)}</span> : null}
            <span>{providerLabel(file.provider)}</span>
            {file.shadowed && <span className="d-flag">Overridden by a nearer instruction file</span>}
            {file.readOnly && <span className="d-flag"><LockSimple size={12} aria-hidden /> Read-only source</span>}
          </div>
          {file.aliases.filter((a) => a !== file.path).map((a) => (
            <code key={a} className="d-alias" title="Also discovered here">{a}</code>
          ))}
        </div>
        <button type="button" className="w-icon-button" aria-label="Close" title="Close" onClick={() => void close()}><X size={16} /></button>
      </header>
      <div className="d-actions">
        {!readOnly && markdown && (
          <Segmented<Mode> label="Mode" value={mode} onChange={setMode} options={[{ value: "write", label: "Write" }, { value: "read", label: "Read" }]} />
        )}
        {!readOnly && (
          <button
            type="button"
            className="w-button primary"
            disabled={saving || !loaded || (exists && !changed)}
            onClick={() => void save()}
          >
            {saveLabel} <kbd>Ctrl S</kbd>
          </button>
        )}
        {exists && (
          <>
            <button type="button" className="w-button" onClick={() => void launchActions.editor(file.path)}>
              <Code size={14} aria-hidden /> Edit in VS Code
            </button>
            <button type="button" className="w-button" onClick={() => void launchActions.explorer(file.path)}>
              <FolderOpen size={14} aria-hidden /> Show in {fileManagerName(platform)}
            </button>
          </>
        )}
      </div>
      {pluginFile && (
        <p className="d-note">This skill ships with a plugin, so it's read-only here. Edit it in the plugin's repo.</p>
      )}
      {loadError && (
        <div className="d-warning" role="alert">
          {loadError}
          <button type="button" className="w-button small" onClick={() => void launchActions.editor(file.path)}>Open in editor</button>
        </div>
      )}
      {saveError && <p className="d-warning" role="alert">{saveError}</p>}
      <div className="d-body">{body}</div>
    </Drawer>
  );
}
