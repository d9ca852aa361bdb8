// Projects in bulk from the folders of the Claude Code history.
import { useEffect, useMemo, useState } from "react";
import { baseName } from "../../format/paths";
import { plural } from "../../format/numbers";
import { relativeTime } from "../../format/time";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import type { SessionOverview } from "../../wire/records";
import { useStore } from "../../store/store";
import { LoadingLine } from "../../widgets/Layout";
import { Modal } from "../../widgets/Modal";
import { importCandidates, recentlyActive } from "./projectModel";

export function ImportDialog({ onClose }: { onClose: () => void }) {
  const [overview, setOverview] = useState<SessionOverview | null>(null);
  // The combined overview names the Codex home when there is one: the lede names Claude's own.
  const [claudeHome, setClaudeHome] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [ticked, setTicked] = useState<Set<string>>(new Set());
  const [busy, setBusy] = useState(false);
  const items = useStore((s) => s.items);
  const projects = useMemo(() => items.filter((it) => it.kind === "project"), [items]);
  const candidates = useMemo(() => (overview ? importCandidates(overview.projects, projects) : []), [overview, projects]);

  useEffect(() => {
    let live = true;
    api.agentOverview().then(
      (o) => {
        if (!live) return;
        setOverview(o);
        setTicked(recentlyActive(importCandidates(o.projects, useStore.getState().items.filter((it) => it.kind === "project"))));
        api.claudeOverview().then((c) => live && setClaudeHome(c.home), () => undefined);
      },
      (e) => live && setError(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, []);

  const toggle = (cwd: string) =>
    setTicked((t) => {
      const next = new Set(t);
      if (next.has(cwd)) next.delete(cwd);
      else next.add(cwd);
      return next;
    });
  const chosen = candidates.filter((c) => ticked.has(c.cwd!));

  const doImport = async () => {
    if (busy || chosen.length === 0) return;
    setBusy(true);
    let made = 0;
    for (const c of chosen) {
      const item = await useStore.getState().create({
        kind: "project", title: baseName(c.cwd!), data: { path: c.cwd, status: "active" },
      });
      if (item) made += 1;
    }
    setBusy(false);
    useStore.getState().toast(`Set up ${made} ${made === 1 ? "station" : "stations"}`);
    onClose();
  };

  let body;
  if (error) body = <p className="p-error" role="alert">{error}</p>;
  else if (!overview) body = <LoadingLine label="Reading agent history…" />;
  else if (candidates.length === 0) {
    body = (
      <div className="w-empty">
        <p className="w-empty-line">Nothing new to import.</p>
        <p className="w-empty-text">
          {overview.projects.some((p) => p.cwd)
            ? "Every folder from your Claude history is already a project."
            : "No Claude Code history was found on this machine yet."}
        </p>
      </div>
    );
  } else {
    body = (
      <ul className="p-import-list" aria-label="Folders from the Claude history">
        {candidates.map((c) => (
          <li key={c.cwd}>
            <label className="p-import-row">
              <input type="checkbox" checked={ticked.has(c.cwd!)} onChange={() => toggle(c.cwd!)} />
              <span className="p-import-text">
                <span className="p-import-name">{baseName(c.cwd!)}</span>
                <span className="p-import-path">{c.cwd}</span>
              </span>
              <span className="p-import-meta">{plural(c.sessionCount, "ticket")} · {relativeTime(c.lastActive)}</span>
            </label>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <Modal
      wide
      title="Import from Claude history"
      lede={claudeHome ? `Folders you've used Claude Code in, read from ${claudeHome}` : "Folders you've used Claude Code in."}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="w-button" disabled={candidates.length === 0} onClick={() => setTicked(new Set(candidates.map((c) => c.cwd!)))}>Select all</button>
          <button type="button" className="w-button" disabled={candidates.length === 0} onClick={() => setTicked(new Set())}>None</button>
          <span className="p-spacer" />
          <button type="button" className="w-button" onClick={onClose}>Cancel</button>
          <button type="button" className="w-button primary" disabled={busy || chosen.length === 0} onClick={() => void doImport()}>
            Import {plural(chosen.length, "project")}
          </button>
        </>
      }
    >
      {body}
    </Modal>
  );
}
