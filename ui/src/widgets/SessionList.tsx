// Sessions ("tickets") as rows under day headings, searchable; the agents view shares it.
import { type KeyboardEvent, useMemo, useState } from "react";
import { ticketNumber } from "../format/text";
import { dayGroup, relativeTime } from "../format/time";
import { matchScore } from "../markdown/matchScore";
import type { SessionSummary } from "../wire/records";
import { useStore } from "../store/store";
import { useGrowingCount } from "./hooks";
import { AgentMark, EmptyState, LoadingLine } from "./Layout";
import { resumeSession } from "./launch";
import { sessionProvider } from "./items";
import "./pages.css";

export function searchSessions(sessions: SessionSummary[], query: string): SessionSummary[] {
  if (query.trim() === "") return sessions;
  return sessions.filter((s) =>
    matchScore(query, [s.title, s.firstPrompt ?? "", s.lastPrompt ?? "", s.gitBranch ?? ""].join(" ")) >= 0);
}

function SessionRow({ session, table, noFolder }: { session: SessionSummary; table?: string; noFolder?: boolean }) {
  const open = () => useStore.getState().openDrawer({ kind: "session", session, projectTitle: table });
  const keys = (e: KeyboardEvent) => {
    if ((e.key === "Enter" || e.key === " ") && e.target === e.currentTarget) {
      e.preventDefault();
      open();
    }
  };
  const second = session.lastPrompt && session.lastPrompt !== session.title ? session.lastPrompt : session.firstPrompt;
  const folderless = noFolder || !session.cwd || session.cwd.trim() === "";
  return (
    <li className="p-ticket-row" role="button" tabIndex={0} onClick={open} onKeyDown={keys}>
      <AgentMark provider={sessionProvider(session)} size={16} />
      <span className="p-ticket-no">{ticketNumber(session.id)}</span>
      <span className="p-ticket-text">
        <span className="p-ticket-title">{session.title}</span>
        <span className="p-ticket-sub">
          {table && <span className="p-ticket-table">{table} · </span>}
          {second && <span>↳ {second}</span>}
        </span>
      </span>
      <span className="p-ticket-meta">
        {session.gitBranch && <span className="p-ticket-branch">{session.gitBranch}</span>}
        <span>{session.promptCount} · {relativeTime(session.updatedAt)}</span>
      </span>
      <button
        type="button"
        className="w-button small"
        disabled={session.archived || folderless}
        onClick={(e) => {
          e.stopPropagation();
          void resumeSession(session, table);
        }}
      >
        {session.archived ? "Archived" : "Resume"}
      </button>
    </li>
  );
}

export function SessionList({ sessions, loading, tableOf, noFolder, search = true }: {
  sessions: SessionSummary[] | null; loading?: boolean; tableOf?: (s: SessionSummary) => string;
  noFolder?: boolean; search?: boolean;
}) {
  const [query, setQuery] = useState("");
  const shown = useMemo(() => searchSessions(sessions ?? [], query), [sessions, query]);
  // Hundreds of tickets would hold the first frame: the top ones come first, the rest after it.
  const drawn = useGrowingCount(shown.length, 20, 60);
  const groups = useMemo(() => {
    const now = Date.now();
    const out: { day: string; rows: SessionSummary[] }[] = [];
    for (const s of shown.slice(0, drawn)) {
      const day = dayGroup(s.updatedAt, now);
      if (out.length > 0 && out[out.length - 1].day === day) out[out.length - 1].rows.push(s);
      else out.push({ day, rows: [s] });
    }
    return out;
  }, [shown, drawn]);

  if (!sessions) return loading === false ? null : <LoadingLine label="Reading agent history…" />;
  if (sessions.length === 0) {
    return <EmptyState line="No tickets yet." text="Claude and Codex sessions run in this folder appear here." />;
  }
  return (
    <div className="p-tickets">
      {search && (
        <input
          className="p-filter"
          type="search"
          placeholder="Search tickets by prompt or branch"
          aria-label="Search tickets by prompt or branch"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
      )}
      {shown.length === 0 && <EmptyState line="No tickets match." />}
      {groups.map((g) => (
        <section key={g.day} className="p-day">
          <h3 className="p-day-head">{g.day}</h3>
          <ul className="p-ticket-list">
            {g.rows.map((s) => <SessionRow key={s.id} session={s} table={tableOf?.(s)} noFolder={noFolder} />)}
          </ul>
        </section>
      ))}
    </div>
  );
}
