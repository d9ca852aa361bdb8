// The bento layout: a grid of tiles packed into rows.
import { type ReactNode, useLayoutEffect, useRef, useState } from "react";
import { clockTime, longDate } from "../../format/time";
import type { WidgetId } from "../../look/vocabulary";
import { EmptyState } from "../../widgets/Layout";
import { SessionRail } from "../../widgets/SessionRail";
import { BurnFigures } from "../../money/MoneyViews";
import { bentoColumns, BENTO_GAP, packBento, tileSize } from "./bento";
import { clockParts, counts, inboxNotes, pinnedItems, recentNotes } from "./homeData";
import type { HomeProps } from "./homeProps";
import {
  AllOff, CountsPanel, DueRow, GreetingHead, HomeBar, ItemLine, LinkButton, LockboxPanel, NoteCard, Panel,
  QuickNoteBox, RefreshButton, StationRow, go,
} from "./pieces";
import { serviceLine } from "./ServiceLayout";
import { greetingLine } from "./homeData";
import { useLockboxLeft } from "./useHomeData";

function useWidth(): [React.RefObject<HTMLDivElement | null>, number] {
  const ref = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(1000);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => setWidth(el.getBoundingClientRect().width);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return [ref, width];
}

export function BentoLayout({ home }: { home: HomeProps }) {
  const { widgets: w, greeting, stations, figures, recent, items, now } = home;
  const [ref, width] = useWidth();
  const left = useLockboxLeft();
  const columns = bentoColumns(width);
  const rows = packBento((id) => w[id], columns);
  const active = stations.filter((s) => s.status === "active").length;
  const week = figures.upcoming.filter((u) => u.days < 7).length;

  const tile = (id: WidgetId, size: string): ReactNode => {
    const xl = size === "xl";
    switch (id) {
      case "clock": {
        const c = clockParts(now);
        const d = new Date(now);
        const part = (d.getHours() * 60 + d.getMinutes()) / 1440;
        return (
          <Panel title={longDate(now)} className="bento-clock">
            <div className="bento-time" aria-label={clockTime(now)}>{c.time}<small>{c.period}</small></div>
            <p className="bento-greet">{greetingLine(greeting)}</p>
            <p className="today-line">{serviceLine(active, week, null)}</p>
            <div className="bento-day" aria-hidden="true"><span style={{ width: `${part * 100}%` }} /><i /><i /><i /></div>
          </Panel>
        );
      }
      case "capture": {
        const inbox = inboxNotes(items);
        return (
          <Panel title="Quick note" count={`${inbox.length} in the inbox`} actions={<LinkButton label="Notes" route={{ view: "notes" }} />}>
            <QuickNoteBox />
            {inbox.length > 0 ? (
              <div className="bento-inbox">
                <div className="today-eyebrow">Waiting in the inbox</div>
                {inbox.slice(0, 2).map((n) => <NoteCard key={n.id} note={n} now={now} line />)}
              </div>
            ) : <p className="today-muted">Enter files it in Notes, tagged <code>#inbox</code>, to sort out later.</p>}
          </Panel>
        );
      }
      case "rail": {
        const list = recent.sessions?.slice(0, 6);
        return (
          <Panel title="On the rail" count={`${list?.length ?? 0} latest`}
            actions={<><RefreshButton onClick={() => void recent.reload()} /><LinkButton label="All tickets" route={{ view: "agents" }} /></>}>
            <SessionRail sessions={list} loading={recent.loading}
              empty={<EmptyState line="No Claude Code sessions yet." text={<>Run <code>claude</code> in a folder and its sessions hang here.</>} />} />
          </Panel>
        );
      }
      case "lockbox":
        return <Panel title="Lockbox"><LockboxPanel left={left} /></Panel>;
      case "stations":
        return (
          <Panel title="Stations" count={stations.length} actions={<LinkButton label="All" route={{ view: "projects" }} />}>
            {stations.length === 0 ? (
              <EmptyState line="No stations yet. A project points at a folder you work in."
                actions={<button type="button" className="w-button" onClick={() => go({ view: "projects", tab: "import" })}>Import from Claude history</button>} />
            ) : (
              <ul className="today-station-list">
                {stations.slice(0, xl ? 6 : 4).map((s) => <StationRow key={s.item.id} station={s} now={now} compact />)}
              </ul>
            )}
          </Panel>
        );
      case "due": {
        const soon = figures.upcoming.filter((u) => u.days <= 30).slice(0, 3);
        return (
          <Panel title="Due soon" actions={<LinkButton label="All" route={{ view: "subs" }} />}>
            {figures.live.length === 0 ? (
              <EmptyState line="Add your subscriptions to see what renews when, and what it all costs a month."
                actions={<button type="button" className="w-button" onClick={() => go({ view: "subs", tab: "new" })}>Add a subscription</button>} />
            ) : (
              <>
                <BurnFigures figures={figures} large />
                {soon.length === 0 ? <p className="today-muted">Nothing renews in the next month.</p>
                  : <div className="today-due-list">{soon.map((u) => <DueRow key={u.item.id} due={u} />)}</div>}
              </>
            )}
          </Panel>
        );
      }
      case "stats":
        return <Panel title="Inventory"><CountsPanel counts={counts(items)} /></Panel>;
      case "notes": {
        const notes = recentNotes(items, xl ? 6 : 4);
        return (
          <Panel title="Recent notes" actions={<LinkButton label="All" route={{ view: "notes" }} />}>
            {notes.length === 0 ? <p className="today-muted">No notes yet. Jot one down above.</p>
              : <div className="bento-notes">{notes.map((n) => <NoteCard key={n.id} note={n} now={now} line />)}</div>}
          </Panel>
        );
      }
      case "pinned": {
        const pins = pinnedItems(items);
        return (
          <Panel title="Pinned" count={pins.length}>
            {pins.length === 0 ? <p className="today-muted">Pin a project, note or folder from its page and it waits here.</p>
              : <ul className="today-item-lines">{pins.slice(0, 6).map((it) => <ItemLine key={it.id} item={it} />)}</ul>}
          </Panel>
        );
      }
    }
  };

  return (
    <div className="today-bento" ref={ref}>
      <header className="today-head">
        <HomeBar phraseOnly={w.clock} />
        {!w.clock && <GreetingHead greeting={greeting} />}
      </header>
      {rows.length === 0 ? <AllOff layout="bento" /> : (
        <div className="bento-grid" style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`, gap: BENTO_GAP }}>
          {rows.flat().map((t) => {
            const size = tileSize(t.span, columns, width);
            return (
              <div key={t.id} className={`bento-tile tile-${t.id} size-${size}`} data-tile={t.id} style={{ gridColumn: `span ${t.span}` }}>
                {tile(t.id, size)}
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
