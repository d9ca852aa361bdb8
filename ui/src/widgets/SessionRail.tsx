// The rail of agent sessions as tickets, each with its resume button.
//
// SessionTicket props: session, index (staggers its entrance), table? (the project title), selected?.
// SessionRail props: sessions, loading, showTable? (name each ticket's project), empty? (shown with no sessions).
import { type CSSProperties, type KeyboardEvent, type ReactNode, useEffect, useRef, useState } from "react";
import { ChatCircle, GitBranch } from "@phosphor-icons/react";
import { hashText } from "../format/numbers";
import { shortAge } from "../format/time";
import { ticketNumber } from "../format/text";
import { useListKeys } from "../hooks/useListKeys";
import type { SessionSummary } from "../wire/records";
import { useStore } from "../store/store";
import { providerName, sessionProvider } from "./items";
import { AgentMark, LoadingLine } from "./Layout";
import { resumeSession } from "./launch";
import { projectTitleOf } from "./projectTitle";

export function ticketTilt(id: string): number {
  return ((hashText(id) % 25) - 12) / 10;
}

function openTicket(session: SessionSummary, table?: string) {
  useStore.getState().openDrawer({ kind: "session", session, projectTitle: table });
}

export function SessionTicket({ session, index, table, selected }: {
  session: SessionSummary; index: number; table?: string; selected?: boolean;
}) {
  const provider = sessionProvider(session);
  const number = ticketNumber(session.id);
  const showPrompt = session.lastPrompt && session.lastPrompt !== session.title && session.promptCount > 1;
  const noFolder = !session.cwd || session.cwd.trim() === "";
  const keys = (e: KeyboardEvent) => {
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      openTicket(session, table);
    }
  };
  return (
    <li
      className={`w-ticket-slot${selected ? " kb-focus" : ""}`}
      style={{ "--tilt": `${ticketTilt(session.id)}deg`, "--i": index } as CSSProperties}
    >
      <div className="w-ticket" role="button" tabIndex={0} onClick={() => openTicket(session, table)} onKeyDown={keys}>
        <div className="w-ticket-head">
          <AgentMark provider={provider} size={14} />
          <span className="w-ticket-no">{number}</span>
          {table && <span className="w-ticket-table">{table}</span>}
          <span className="w-ticket-age">{shortAge(session.updatedAt)}</span>
        </div>
        <div className="w-ticket-title">{session.title}</div>
        {showPrompt && <div className="w-ticket-prompt">↳ {session.lastPrompt}</div>}
        <div className="w-ticket-foot">
          {session.gitBranch && <span className="w-ticket-branch"><GitBranch size={12} aria-hidden /> {session.gitBranch}</span>}
          <span className="w-ticket-count" title={`${session.promptCount} prompts`}><ChatCircle size={12} aria-hidden /> {session.promptCount}</span>
        </div>
      </div>
      <button
        type="button"
        className="w-ticket-resume"
        disabled={session.archived || noFolder}
        aria-label={`Resume session ${number} in ${providerName(provider)}`}
        onClick={() => void resumeSession(session, table)}
      >
        {session.archived ? "Archived" : "Resume"}
      </button>
    </li>
  );
}

export function SessionRail({ sessions, loading, showTable, empty }: {
  sessions: SessionSummary[] | null | undefined; loading?: boolean; showTable?: boolean; empty?: ReactNode;
}) {
  const items = useStore((s) => s.items);
  const list = useRef<HTMLUListElement>(null);
  const count = sessions?.length ?? 0;
  const [index, setIndex] = useState(-1);
  useEffect(() => setIndex(-1), [count]);
  const table = (s: SessionSummary) => (showTable ? projectTitleOf(items, s.cwd) : undefined);
  const { armed } = useListKeys({
    count,
    index,
    setIndex,
    onOpen: (i) => sessions && openTicket(sessions[i], table(sessions[i])),
    containerRef: list,
    horizontal: true,
    enabled: count > 0,
  });
  let body: ReactNode;
  if (loading && !sessions) body = <LoadingLine label="Reading agent history…" />;
  else if (count > 0) {
    body = (
      <ul ref={list} className="w-rail-list" aria-label="Agent sessions">
        {sessions!.map((s, i) => (
          <SessionTicket key={s.id} session={s} index={i} table={table(s)} selected={armed && i === index} />
        ))}
      </ul>
    );
  } else {
    body = empty ?? (
      <div className="w-empty">
        <p className="w-empty-line">Nothing on the rail yet.</p>
        <p className="w-empty-text">Claude and Codex sessions for this folder show up here as tickets.</p>
      </div>
    );
  }
  return (
    <div className="w-rail">
      <div className="w-rail-bar" aria-hidden />
      {body}
    </div>
  );
}
