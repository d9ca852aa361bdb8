// A coding-agent session in the drawer: its ticket head, resume actions and transcript.
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { Copy, FileMagnifyingGlass, Terminal, X } from "@phosphor-icons/react";
import { baseName } from "../format/paths";
import { ticketNumber } from "../format/text";
import { clockTime, relativeTime, shortDate } from "../format/time";
import { AgentMarkdownView } from "../markdown/MarkdownView";
import { WARM_SAMPLE } from "../markdown/render";
import { api } from "../bridge/api";
import { errorText } from "../bridge/errorText";
import type { SessionSummary, Transcript, TranscriptEntry } from "../wire/records";
import { useStore } from "../store/store";
import { providerName, sessionProvider } from "../widgets/items";
import { AgentMark, LoadingLine } from "../widgets/Layout";
import { launchActions, resumeCommandText, resumeSession } from "../widgets/launch";
import { Drawer, useEscape } from "../widgets/Modal";
import { firstScreen, gatherTools, SLICE, TRANSCRIPT_HOLD_MS, TRANSCRIPT_LIMIT, type TranscriptBlock } from "./drawerRules";

// One mark per rendered answer, counted afresh for each opening (the drawer benchmark reads it).
export const MARKDOWN_MARK = "vesk:transcript-markdown";
// An opening's steps as marks, so the benchmark can say where its time goes: the first render, the
// drawer's commit, the reply, the render of the first slice and that slice's commit.
export const OPEN_STEPS = ["render", "commit", "reply", "slice", "entries"] as const;
const openMark = (step: (typeof OPEN_STEPS)[number]) => performance.mark?.(`vesk:drawer-${step}`);

const run = (work: () => Promise<unknown>, message?: string) => useStore.getState().runWithToast(work, message);

const Entry = memo(function Entry({ entry, provider }: { entry: TranscriptEntry; provider: "claude" | "codex" }) {
  if (entry.role === "user") {
    return (
      <article className="t-entry t-user">
        <div className="t-who">You{entry.at ? <span className="t-time">{clockTime(entry.at)}</span> : null}</div>
        <div className="t-plain">{entry.text}</div>
      </article>
    );
  }
  if (entry.role === "summary") return <article className="t-entry t-summary"><div className="t-plain">{entry.text}</div></article>;
  return (
    <article className="t-entry t-assistant">
      <div className="t-who"><AgentMark provider={provider} size={14} decorative /> {providerName(provider)}</div>
      <AgentMarkdownView source={entry.text} mark={MARKDOWN_MARK} />
    </article>
  );
});

const ToolBlock = memo(function ToolBlock({ tools }: { tools: TranscriptEntry[] }) {
  return (
    <div className="t-entry t-tools">
      {tools.map((t, i) => (
        <div key={i} className="t-tool">
          <span className="t-tool-name">{t.tool ?? "Tool"}</span>
          <pre className="t-tool-text">{t.text}</pre>
        </div>
      ))}
    </div>
  );
});

// How many of `count` blocks to show: the first `first`, then one more slice each frame.
function useSlices(count: number, first: number, from: unknown): number {
  const [shown, setShown] = useState(first);
  const [seen, setSeen] = useState(from);
  // Set during render, so the first paint of new blocks already holds only the first screen.
  if (seen !== from) {
    setSeen(from);
    setShown(first);
  }
  useEffect(() => {
    if (shown >= count) return;
    const frame = requestAnimationFrame(() => setShown((n) => n + SLICE));
    return () => cancelAnimationFrame(frame);
  }, [shown, count]);
  return shown;
}

export function SessionDrawer({ session, projectTitle, onClose }: {
  session: SessionSummary; projectTitle?: string; onClose: () => void;
}) {
  const [transcript, setTranscript] = useState<Transcript | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [held, setHeld] = useState(true);
  useEffect(() => {
    const timer = setTimeout(() => setHeld(false), TRANSCRIPT_HOLD_MS);
    return () => clearTimeout(timer);
  }, []);
  useState(() => {
    performance.clearMarks?.(MARKDOWN_MARK);
    for (const step of OPEN_STEPS) performance.clearMarks?.(`vesk:drawer-${step}`);
    openMark("render");
  });
  useLayoutEffect(() => void openMark("commit"), []);
  // The read starts with the first render rather than after the drawer's first commit.
  const [first] = useState(() => ({ file: session.file, read: api.agentTranscript(session.file, TRANSCRIPT_LIMIT) }));
  useEffect(() => {
    let live = true;
    setTranscript(null);
    setError(null);
    const read = first.file === session.file ? first.read : api.agentTranscript(session.file, TRANSCRIPT_LIMIT);
    read.then(
      (t) => {
        openMark("reply");
        if (live) setTranscript(t);
      },
      (e) => live && setError(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, [session.file, first]);

  const number = ticketNumber(session.id);
  const blocks = useMemo(() => (transcript ? gatherTools(transcript.entries) : []), [transcript]);
  const shown = useSlices(blocks.length, useMemo(() => firstScreen(blocks, window.innerHeight), [blocks]), blocks);
  if (transcript && performance.getEntriesByName?.("vesk:drawer-slice").length === 0) openMark("slice");
  useLayoutEffect(() => void (transcript && openMark("entries")), [transcript]);
  const waiting = held && !transcript && !error;
  // Nothing is on screen yet, but the drawer was asked for: Escape takes it back.
  useEscape(onClose, waiting);
  if (waiting) return null;

  return (
    <Drawer label={`Session ${number}`} onClose={onClose} className="session-drawer">
      <SessionView session={session} projectTitle={projectTitle} transcript={transcript} error={error} blocks={blocks} shown={shown} onClose={onClose} />
    </Drawer>
  );
}

// The drawer's content: its head, its actions and the transcript's first `shown` blocks.
function SessionView({ session, projectTitle, transcript, error, blocks, shown, onClose }: {
  session: SessionSummary; projectTitle?: string; transcript: Transcript | null; error: string | null;
  blocks: TranscriptBlock[]; shown: number; onClose: () => void;
}) {
  const provider = sessionProvider(session);
  const number = ticketNumber(session.id);
  const folder = session.cwd && session.cwd.trim() !== "" ? session.cwd : null;
  const project = projectTitle || (folder ? baseName(folder) : "");
  const command = resumeCommandText(session);
  const start = session.startedAt ? `${shortDate(session.startedAt)} ${clockTime(session.startedAt)}` : "—";
  return (
    <>
      <header className="d-head">
        <div className="d-head-text">
          <div className="w-eyebrow">Ticket {number}{project ? ` · ${project}` : ""}</div>
          <h2 className="d-title">{session.title}</h2>
          <div className="d-meta">
            <span>{start} → {relativeTime(session.updatedAt)}</span>
            <span>{session.promptCount} prompts</span>
            {session.gitBranch && <span className="d-branch">{session.gitBranch}</span>}
          </div>
        </div>
        <button type="button" className="w-icon-button" aria-label="Close" title="Close" onClick={onClose}><X size={16} /></button>
      </header>
      <div className="d-actions">
        <button
          type="button"
          className="w-button primary"
          data-autofocus
          disabled={session.archived || !folder || command === null}
          onClick={() => void resumeSession(session, projectTitle)}
        >
          <AgentMark provider={provider} size={15} decorative />{" "}
          {session.archived ? "Archived session" : `Resume in ${providerName(provider)}`}
        </button>
        <button
          type="button"
          className="w-button"
          disabled={command === null}
          onClick={() => command && void run(() => api.copy(command), "Run this in the session's folder")}
        >
          <Copy size={14} aria-hidden /> Copy command
        </button>
        {session.parentId && <span className="d-worker">Worker of {ticketNumber(session.parentId)}</span>}
        {folder && (
          <button type="button" className="w-button" onClick={() => void launchActions.terminal(folder, project)}>
            <Terminal size={14} aria-hidden /> Terminal here
          </button>
        )}
        <button type="button" className="w-button" onClick={() => void run(() => api.reveal(session.file))}>
          <FileMagnifyingGlass size={14} aria-hidden /> Show file
        </button>
      </div>
      <div className="d-body transcript" aria-busy={transcript !== null && shown < blocks.length}>
        {!transcript && !error && <LoadingLine label="Reading the ticket…" />}
        {error && <p className="d-warning" role="alert">{error}</p>}
        {transcript && transcript.total > transcript.entries.length && (
          <p className="d-note">Showing the last {transcript.entries.length} of {transcript.total} entries.</p>
        )}
        {transcript && transcript.entries.length === 0 && <p className="d-note">This ticket is empty.</p>}
        {blocks.slice(0, shown).map((b) => (b.type === "tools"
          ? <ToolBlock key={b.key} tools={b.tools} />
          : <Entry key={b.key} entry={b.entry} provider={provider} />))}
      </div>
    </>
  );
}

const WARM_SESSION = {
  provider: "claude", archived: false, parentId: null, id: "00000000-0000-4000-8000-000000000000", file: "", projectDir: "",
  cwd: "/", title: "Port the queue", firstPrompt: "Port the queue", lastPrompt: null, summary: null,
  startedAt: 1, updatedAt: 1, promptCount: 1, gitBranch: "main", size: 0,
} as SessionSummary;
const WARM_TRANSCRIPT: Transcript = {
  total: 5,
  entries: [
    { role: "user", text: "Port the queue", tool: null, at: 1 },
    { role: "assistant", text: WARM_SAMPLE, tool: null, at: 1 },
    { role: "tool", text: "grep -rn retry src", tool: "Bash", at: 1 },
    { role: "summary", text: "Ported the queue.", tool: null, at: 1 },
  ],
};

/**
 * A drawer shown once, hidden, while the page is idle. The first text the web engine lays out in a
 * face and size pays for that face's setup (font matching and hinting), and the drawer's first frame
 * for its layers: together several times an opening's own work, which the first real one then skips.
 */
export function SessionWarmUp({ onDone }: { onDone: () => void }) {
  const root = useRef<HTMLDivElement>(null);
  const blocks = useMemo(() => gatherTools(WARM_TRANSCRIPT.entries), []);
  useLayoutEffect(() => {
    root.current?.getBoundingClientRect();
    // Through one painted frame, so the drawer's layers are made once too.
    let frame = requestAnimationFrame(() => (frame = requestAnimationFrame(onDone)));
    return () => cancelAnimationFrame(frame);
  }, [onDone]);
  return (
    <div ref={root} className="w-drawer-root d-warm-up" aria-hidden="true" inert>
      <div className="w-overlay w-drawer-overlay" />
      <aside className="w-drawer session-drawer">
        <SessionView session={WARM_SESSION} transcript={WARM_TRANSCRIPT} error={null} blocks={blocks} shown={blocks.length} onClose={() => {}} />
      </aside>
    </div>
  );
}
