// The timeline layout: what is coming up, a "now" marker, then everything that happened, by day.
import { useEffect, useMemo, useState } from "react";
import { money } from "../../format/numbers";
import { clockTime, shortDate } from "../../format/time";
import { ticketNumber } from "../../format/text";
import { displayTitle } from "../../markdown/itemWords";
import { api } from "../../bridge/api";
import type { SessionSummary } from "../../wire/records";
import { useStore } from "../../store/store";
import { routeForItem } from "../../store/routes";
import type { ItemKind, View } from "../../store/types";
import { AgentMark } from "../../widgets/Layout";
import { projectTitleOf } from "../../widgets/projectTitle";
import type { HomeProps } from "./homeProps";
import { addedText, dayHeading, type Entry, groupByDay, timelineEntries } from "./timeline";
import { go, HomeHead, openSub } from "./pieces";

const PAGE = 40;
const KIND_VIEW: Partial<Record<ItemKind, View>> = { project: "projects", note: "notes", secret: "vault", subscription: "subs", folder: "folders", sticky: "stickies" };

function useTimelineSessions() {
  const [limit, setLimit] = useState(PAGE);
  const [sessions, setSessions] = useState<SessionSummary[] | null>(null);
  const [loading, setLoading] = useState(true);
  useEffect(() => {
    let live = true;
    setLoading(true);
    api.agentRecent(limit).then((s) => { if (live) setSessions(s); }, () => { if (live) setSessions((old) => old ?? []); })
      .finally(() => { if (live) setLoading(false); });
    return () => { live = false; };
  }, [limit]);
  return { sessions, loading, more: sessions !== null && sessions.length >= limit, older: () => setLimit(limit + PAGE) };
}

function EntryRow({ entry }: { entry: Entry }) {
  const items = useStore((s) => s.items);
  const time = <span className="tl-time">{clockTime(entry.time)}</span>;
  if (entry.type === "session") {
    const s = entry.session;
    const project = s.cwd ? projectTitleOf(items, s.cwd) : "unknown";
    return (
      <button type="button" className="tl-entry" aria-label={`Claude session ${s.title} in ${project}: ${s.promptCount} ${s.promptCount === 1 ? "prompt" : "prompts"}`}
        onClick={() => useStore.getState().openDrawer({ kind: "session", session: s, projectTitle: project })}>
        {time}
        <AgentMark provider={s.provider === "codex" ? "codex" : "claude"} size={16} decorative />
        <span className="tl-title">{s.title}</span>
        <span className="tl-sub">{[project, s.gitBranch, `${s.promptCount} ${s.promptCount === 1 ? "prompt" : "prompts"}`].filter(Boolean).join(" · ")}</span>
        <span className="tl-no">{ticketNumber(s.id)}</span>
      </button>
    );
  }
  if (entry.type === "edit") {
    const title = displayTitle(entry.note);
    return (
      <button type="button" className="tl-entry" aria-label={`Edited the note ${title}`} onClick={() => go(routeForItem(entry.note))}>
        {time}<span className="tl-mark">✎</span><span className="tl-title">{title}</span><span className="tl-sub">Edited a note</span>
      </button>
    );
  }
  const text = addedText(entry.kind, entry.items);
  const single = entry.items.length === 1 && !entry.items[0].locked ? entry.items[0] : null;
  return (
    <button type="button" className="tl-entry tl-added" aria-label={text.label}
      onClick={() => go(single ? routeForItem(single) : { view: KIND_VIEW[entry.kind] ?? "notes" })}>
      {time}<span className="tl-mark">+</span><span className="tl-title">{text.title}</span><span className="tl-sub">{text.line}</span>
    </button>
  );
}

export function TimelineLayout({ home }: { home: HomeProps }) {
  const { widgets: w, greeting, figures, items, now } = home;
  const { sessions, loading, more, older } = useTimelineSessions();
  const days = useMemo(() => groupByDay(timelineEntries(sessions ?? [], items, now)), [sessions, items, now]);
  const coming = figures.upcoming.filter((u) => u.days <= 30);
  const sums = new Map<string, number>();
  for (const u of coming) sums.set(u.currency, (sums.get(u.currency) ?? 0) + u.amount);
  const due = [...sums].sort((a, b) => b[1] - a[1]).slice(0, 2);
  return (
    <div className="today-timeline">
      <HomeHead greeting={greeting} />
      {w.due && (
        <section className="today-panel tl-coming" aria-label="Coming up">
          <div className="today-panel-head">
            <h2>Coming up</h2><span className="today-panel-count">Next 30 days</span><span className="today-panel-gap" />
            {due.length > 0 && <span className="tl-due">{due.map(([c, v]) => money(v, c, true)).join(" · ")} due</span>}
          </div>
          {figures.live.length === 0 ? <p className="today-muted">Add subscriptions to see renewals here.</p>
            : coming.length === 0 ? <p className="today-muted">Nothing renews in the next 30 days.</p> : coming.map((u) => (
              <button key={u.item.id} type="button" className={`tl-entry${u.days <= 1 ? " urgent" : ""}`} onClick={() => openSub(u.item)}>
                <span className="tl-time">{u.days <= 0 ? "today" : u.days === 1 ? "tmrw" : shortDate(u.date)}</span>
                <span className="tl-mark">↻</span>
                <span className="tl-title">{u.item.title} renews</span>
                <span className="tl-sub">{u.days <= 0 ? "Today" : u.days === 1 ? "Tomorrow" : `In ${u.days} days`}</span>
                <span className="subs-money">{money(u.amount, u.currency)}</span>
              </button>
            ))}
        </section>
      )}
      <div className="tl-now">Now · {clockTime(now)}</div>
      {sessions === null && loading ? <p className="today-muted">Reading Claude's history…</p>
        : days.length === 0 ? (
          <div className="today-all-off"><p className="today-all-off-line">Nothing yet.</p><p>Claude sessions, notes and anything you add will line up here, day by day.</p></div>
        ) : days.map((d) => {
          const head = dayHeading(d.day, now);
          return (
            <section key={d.day} className="tl-day" aria-label={head.title}>
              <h2 className="tl-day-head">{head.title}{head.aside && <span>{head.aside}</span>}</h2>
              {d.entries.map((e, i) => <EntryRow key={i} entry={e} />)}
            </section>
          );
        })}
      {more && <button type="button" className="w-button tl-older" disabled={loading} onClick={older}>Show older sessions</button>}
    </div>
  );
}
