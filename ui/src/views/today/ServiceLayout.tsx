// The service layout: greeting, the ticket rail, stations and what's due.
import { SessionRail } from "../../widgets/SessionRail";
import { EmptyState } from "../../widgets/Layout";
import { DueSoonStrip } from "../../money/MoneyViews";
import { recentNotes } from "./homeData";
import { AllOff, HomeHead, LinkButton, NoteCard, openSub, Panel, QuickNoteBox, RefreshButton, StationRow, go } from "./pieces";
import type { HomeProps } from "./homeProps";

export function serviceLine(active: number, renewals: number, unlocked: boolean | null): string {
  const parts = [
    `${active} ${active === 1 ? "station" : "stations"} on the go`,
    renewals === 0 ? "no renewals this week" : `${renewals} ${renewals === 1 ? "renewal" : "renewals"} this week`,
  ];
  if (unlocked !== null) parts.push(`lockbox ${unlocked ? "open" : "locked"}`);
  return parts.join(" · ");
}

export function ServiceLayout({ home }: { home: HomeProps }) {
  const { widgets: w, greeting, stations, figures, recent, items, now, vaultUnlocked } = home;
  const on = (id: keyof typeof w) => w[id];
  const anyOn = on("capture") || on("rail") || on("stations") || on("due") || on("notes");
  const active = stations.filter((s) => s.status === "active").length;
  const week = figures.upcoming.filter((u) => u.days < 7).length;
  const notes = recentNotes(items);
  const head = (
    <HomeHead greeting={greeting}>
      <p className="today-line">{serviceLine(active, week, vaultUnlocked)}</p>
      {on("capture") && <QuickNoteBox />}
    </HomeHead>
  );
  if (!anyOn) return <div className="today-service">{head}<AllOff layout="service" /></div>;
  const sessions = recent.sessions;
  return (
    <div className="today-service">
      {head}
      {on("rail") && (
        <Panel
          title="On the rail"
          className="today-rail"
          icon={<span className="today-eyebrow today-panel-eyebrow">Claude Code</span>}
          count={`${sessions?.length ?? 0} latest`}
          actions={<><RefreshButton onClick={() => void recent.reload()} /><LinkButton label="All tickets" route={{ view: "agents", tab: "tickets" }} /></>}
        >
          <SessionRail
            sessions={sessions?.slice(0, 14)}
            loading={recent.loading}
            showTable
            empty={<EmptyState line="No Claude Code sessions found yet." text={<>Once you run <code>claude</code> in a folder, its sessions hang here as tickets.</>} />}
          />
        </Panel>
      )}
      <div className="today-service-body">
        {on("stations") && (
          <Panel title="Stations" count={stations.length} actions={<LinkButton label="All projects" route={{ view: "projects" }} />} className="today-stations">
            {stations.length === 0 ? (
              <EmptyState
                line="No stations set up yet."
                text="A project points at a folder. From it you can fire up Claude, VS Code or a terminal right there."
                actions={<>
                  <button type="button" className="w-button" onClick={() => go({ view: "projects", tab: "import" })}>Import from Claude history</button>
                  <button type="button" className="w-button primary" onClick={() => go({ view: "projects", tab: "new" })}>New project</button>
                </>}
              />
            ) : (
              <ul className="today-station-list">
                {stations.slice(0, 7).map((s) => <StationRow key={s.item.id} station={s} now={now} />)}
              </ul>
            )}
          </Panel>
        )}
        {(on("due") || on("notes")) && (
          <aside className="today-aside">
            {on("due") && (
              <Panel title="Due soon" actions={<LinkButton label="Subscriptions" route={{ view: "subs" }} />}>
                <DueSoonStrip figures={figures} onOpen={openSub} />
              </Panel>
            )}
            {on("notes") && (
              <Panel title="Recent notes" actions={<LinkButton label="All notes" route={{ view: "notes" }} />}>
                {notes.length === 0 ? (
                  <p className="today-muted">{on("capture") ? "No notes yet. Anything you jot down above lands here." : "No notes yet."}</p>
                ) : (
                  <div className="today-notes">{notes.map((n) => <NoteCard key={n.id} note={n} now={now} />)}</div>
                )}
              </Panel>
            )}
          </aside>
        )}
      </div>
    </div>
  );
}
