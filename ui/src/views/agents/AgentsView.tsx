// Recent Claude and Codex sessions across all folders, by folder, with adoption as projects.
import { useCallback, useEffect, useMemo, useState } from "react";
import { ArrowClockwise, Folder } from "@phosphor-icons/react";
import { baseName } from "../../format/paths";
import { plural } from "../../format/numbers";
import { relativeTime } from "../../format/time";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import type { SessionSummary } from "../../wire/records";
import { useStore } from "../../store/store";
import { useGrowingCount } from "../../widgets/hooks";
import { EmptyState, LoadingLine, PageHead } from "../../widgets/Layout";
import { projectTitleOf } from "../../widgets/projectTitle";
import { SessionRail } from "../../widgets/SessionRail";
import { SessionList } from "../../widgets/SessionList";
import {
  filterSessions, folderRows, type HistoryFilter, projectOfFolder, type ProviderFilter, RECENT_LIMIT,
} from "./agentRows";
import "../../widgets/pages.css";
import "./agents.css";

async function adopt(cwd: string) {
  const title = baseName(cwd);
  const item = await useStore.getState().create({ kind: "project", title, data: { path: cwd, status: "active" } });
  if (item) useStore.getState().toast(`${title} is now a project`);
}

// The last list read, kept for the page's life: the view opens on it and reads again behind it.
let lastRead: SessionSummary[] | null = null;

export function AgentsView() {
  const route = useStore((s) => s.route);
  const items = useStore((s) => s.items);
  const [provider, setProvider] = useState<ProviderFilter>(route.view === "claude" ? "claude" : "all");
  const [history, setHistory] = useState<HistoryFilter>("active");
  const [sessions, setSessions] = useState<SessionSummary[] | null>(() => lastRead);
  const [warnings, setWarnings] = useState<string[]>([]);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    const tab = route.tab;
    if (tab === "memory" || tab === "skills" || tab === "config") {
      useStore.getState().replace({ view: "skills", tab: tab === "skills" ? "skills" : "instructions" });
    }
  }, [route.tab]);

  const load = useCallback(() => {
    setError(null);
    api.agentOverview().then((o) => setWarnings(o.warnings ?? []), () => setWarnings([]));
    api.agentRecent(RECENT_LIMIT).then((read) => {
      lastRead = read;
      setSessions(read);
    }, (e) => {
      setError(errorText(e));
      setSessions((s) => s ?? []);
    });
  }, []);
  useEffect(load, [load]);

  const filtered = useMemo(() => filterSessions(sessions ?? [], provider, history), [sessions, provider, history]);
  const top = useMemo(() => filtered.filter((s) => !s.parentId), [filtered]);
  const workers = useMemo(() => filtered.filter((s) => s.parentId), [filtered]);
  const rows = useMemo(() => folderRows(filtered), [filtered]);
  // The rows count only the sessions read; when the list was cut, they say so.
  const cut = sessions !== null && sessions.length === RECENT_LIMIT;
  const drawnRows = useGrowingCount(rows.length, 12, 40);
  const tableOf = (s: SessionSummary) => projectTitleOf(items, s.cwd);

  return (
    <div className="agents-view">
      <PageHead
        eyebrow="Tickets"
        title="Agents"
        lede="Claude and Codex, every local conversation in its place."
        actions={
          <>
            <button type="button" className="w-button" onClick={() => useStore.getState().go({ view: "skills" })}>Skills & instructions</button>
            <button type="button" className="w-button" onClick={load}><ArrowClockwise size={14} aria-hidden /> Refresh</button>
          </>
        }
      />
      <div className="p-toolbar" role="group" aria-label="Session filters">
        <div className="w-chips">
          {([["all", "All agents"], ["claude", "Claude"], ["codex", "Codex"]] as [ProviderFilter, string][]).map(([key, label]) => (
            <button key={key} type="button" className="w-chip" aria-pressed={provider === key} onClick={() => setProvider(key)}>{label}</button>
          ))}
        </div>
        <label className="p-inline-field">
          <span>History</span>
          <select aria-label="History" value={history} onChange={(e) => setHistory(e.target.value as HistoryFilter)}>
            <option value="active">Current</option>
            <option value="all">Include archived</option>
            <option value="archived">Archived only</option>
          </select>
        </label>
      </div>
      {warnings.map((w) => <p key={w} className="p-muted" role="status">{w}</p>)}
      {error && <p className="p-error" role="alert">{error}</p>}
      {sessions === null ? (
        <LoadingLine label="Reading agent history…" />
      ) : filtered.length === 0 ? (
        <EmptyState line="No matching sessions yet." text={<>Run <code>claude</code> or <code>codex</code> in a folder, then refresh.</>} />
      ) : (
        <>
          <SessionRail sessions={top.slice(0, 12)} showTable />
          <section className="a-folders" aria-label="By folder">
            <div className="w-section-head"><h2>By folder<span className="w-count">{rows.length}</span></h2></div>
            <ul className="a-folder-list">
              {rows.slice(0, drawnRows).map((r) => {
                const project = projectOfFolder(items, r.cwd);
                return (
                  <li key={r.cwd} className={`a-folder-row${project ? " adopted" : ""}`}>
                    <Folder size={18} weight="duotone" aria-hidden className="a-folder-icon" />
                    <span className="a-folder-text">
                      <span className="a-folder-name">{project ? project.title.trim() || baseName(r.cwd) : baseName(r.cwd)}</span>
                      <code className="a-folder-path">{r.cwd}</code>
                    </span>
                    <span className="p-muted">{plural(r.count, "ticket")}{cut ? ` of the latest ${RECENT_LIMIT}` : ""} · {relativeTime(r.last)}</span>
                    {project ? (
                      <button type="button" className="w-button small" onClick={() => useStore.getState().go({ view: "project", id: project.id })}>Open station</button>
                    ) : (
                      <button type="button" className="w-button small primary" onClick={() => void adopt(r.cwd)}>Adopt</button>
                    )}
                  </li>
                );
              })}
            </ul>
          </section>
          <section aria-label="Recent tickets">
            <div className="w-section-head"><h2>Recent tickets<span className="w-count">{top.length}</span></h2></div>
            <SessionList sessions={top} tableOf={tableOf} />
          </section>
          {workers.length > 0 && (
            <details className="a-workers">
              <summary>Worker sessions · {workers.length}</summary>
              <SessionList sessions={workers} tableOf={tableOf} search={false} />
            </details>
          )}
          {sessions.length === RECENT_LIMIT && (
            <p className="p-muted">Showing the most recent 400 sessions. Project stations show that folder's history.</p>
          )}
        </>
      )}
    </div>
  );
}
