// The board layout: stations in columns by status, with their tickets and what renews soon.
import { relativeTime } from "../../format/time";
import { middleCut } from "../../format/text";
import { displayTitle } from "../../markdown/itemWords";
import type { SessionSummary } from "../../wire/records";
import { useStore } from "../../store/store";
import { FireMini } from "../../widgets/FireBar";
import { EmptyState } from "../../widgets/Layout";
import { BurnFigures } from "../../money/MoneyViews";
import { BOARD_COLUMNS, boardColumns, boardLine, MOVES, moveText, newestSessionIn, ticketsText } from "./board";
import type { Station } from "./homeData";
import type { HomeProps } from "./homeProps";
import { DueRow, go, HomeHead, LinkButton, Panel, StatusDot } from "./pieces";
import { useRecentSessions } from "./useHomeData";

async function setStatus(id: string, status: string): Promise<boolean> {
  const store = useStore.getState();
  const item = store.items.find((it) => it.id === id);
  if (!item) return false;
  return store.update(id, { data: { ...item.data, status } });
}

async function moveStation(station: Station, status: string) {
  const before = station.status;
  if (status === before) return;
  if (!(await setStatus(station.item.id, status))) return;
  useStore.getState().toast(moveText(displayTitle(station.item), status), "info", {
    label: "Undo",
    run: () => void setStatus(station.item.id, before),
  });
}

function BoardCard({ station, sessions, now }: { station: Station; sessions: SessionSummary[] | null; now: number }) {
  const { item, path } = station;
  const title = displayTitle(item);
  const open = () => go({ view: "project", id: item.id });
  const last = newestSessionIn(path, sessions);
  return (
    <li className="board-card" data-station={item.id} onClick={open}>
      <div className="board-card-head">
        <StatusDot status={station.status} />
        <button type="button" className="board-card-title" onClick={(e) => { e.stopPropagation(); open(); }}>{title}</button>
        {item.pinned && <span className="today-pin" aria-label="Pinned" title="Pinned">●</span>}
      </div>
      <div className="board-card-path">{path ? middleCut(path, 44) : "No folder linked"}</div>
      {last && <div className="board-card-session">↳ {last.title}</div>}
      <div className="board-card-meta">{ticketsText(station.sessions)} · {relativeTime(station.lastActive, now)}</div>
      <div className="board-card-foot">
        <span className="board-card-status-wrap">
          <select
            className="board-card-status"
            title="Move to another column"
            aria-label={`Status of ${title}`}
            value={station.status}
            onClick={(e) => e.stopPropagation()}
            onChange={(e) => void moveStation(station, e.target.value)}
          >
            {MOVES.map((m) => <option key={m.status} value={m.status}>{m.option}</option>)}
          </select>
        </span>
        <span className="board-card-gap" />
        {path && <FireMini path={path} title={title} stop />}
      </div>
    </li>
  );
}

export function BoardLayout({ home }: { home: HomeProps }) {
  const { widgets: w, greeting, stations, figures, now } = home;
  const recent = useRecentSessions(40);
  const columns = boardColumns(stations);
  const newProject = () => go({ view: "projects", tab: "new" });
  const soon = figures.upcoming.filter((u) => u.days <= 30).slice(0, 8);
  return (
    <div className="today-board">
      <HomeHead greeting={greeting}>
        <p className="today-line">{boardLine(stations)}</p>
      </HomeHead>
      {stations.length === 0 ? (
        <div className="today-all-off">
          <EmptyState
            center
            line="The board is empty."
            text="Each project is a folder you work in. Here they line up by status, so you can see what's cooking."
            actions={<>
              <button type="button" className="w-button" onClick={() => go({ view: "projects", tab: "import" })}>Import from Claude history</button>
              <button type="button" className="w-button primary" onClick={newProject}>New project</button>
            </>}
          />
        </div>
      ) : (
        <div className={`board-body${w.due ? " with-due" : ""}`}>
          {BOARD_COLUMNS.map((c, i) => (
            <section key={c.status} className={`board-column status-${c.status}`} aria-label={c.label}>
              <div className="board-column-head">
                <StatusDot status={c.status} />
                <h2>{c.label}</h2>
                <span className="today-panel-count">{columns[i].length}</span>
                <span className="today-panel-gap" />
                {c.status === "active" && (
                  <button type="button" className="w-button small" onClick={newProject}>New project</button>
                )}
              </div>
              {columns[i].length === 0 ? <p className="board-empty">{c.empty}</p> : (
                <ul className="board-cards">
                  {columns[i].map((s) => <BoardCard key={s.item.id} station={s} sessions={recent.sessions} now={now} />)}
                </ul>
              )}
            </section>
          ))}
          {w.due && (
            <Panel title="Due soon" className="board-due" actions={<LinkButton label="All" route={{ view: "subs" }} />}>
              {figures.live.length === 0 ? (
                <p className="today-muted">Add your subscriptions to see what renews when.</p>
              ) : (
                <>
                  <BurnFigures figures={figures} />
                  {soon.length === 0 ? <p className="today-muted">Nothing renews in the next month.</p>
                    : <div className="today-due-list">{soon.map((u) => <DueRow key={u.item.id} due={u} />)}</div>}
                </>
              )}
            </Panel>
          )}
        </div>
      )}
    </div>
  );
}
