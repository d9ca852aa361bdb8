// The focus layout: a big clock, one thing to pick up, and nothing else.
import { longDate } from "../../format/time";
import { AgentMark } from "../../widgets/Layout";
import { launchActions } from "../../widgets/launch";
import { displayTitle } from "../../markdown/itemWords";
import { clockParts } from "./homeData";
import type { HomeProps } from "./homeProps";
import { LayoutSwitch } from "./LayoutSwitch";
import { GreetingHead, PickUpCard, QuickNoteBox, StatusDot, go } from "./pieces";

export function FocusLayout({ home }: { home: HomeProps }) {
  const { widgets: w, greeting, stations, recent, now } = home;
  const c = clockParts(now);
  const chips = stations.filter((s) => s.path !== null).slice(0, 3);
  return (
    <div className="today-focus">
      <div className="today-focus-corner"><LayoutSwitch /></div>
      <div className="today-focus-date">{longDate(now)}</div>
      {w.clock && <div className="today-focus-clock">{c.time}<small>{c.period}</small></div>}
      <GreetingHead greeting={greeting} className={w.clock ? "" : "large"} />
      {w.capture && <QuickNoteBox />}
      <PickUpCard sessions={recent.sessions} loading={recent.loading} now={now} />
      {w.stations && chips.length > 0 && (
        <div className="today-focus-chips">
          {chips.map((s) => {
            const title = displayTitle(s.item);
            return (
              <span key={s.item.id} className="today-focus-chip">
                <button type="button" className="today-focus-chip-name" onClick={() => go({ view: "project", id: s.item.id })}>
                  <StatusDot status={s.status} /><span className="today-focus-chip-text">{title}</span>
                </button>
                <button type="button" className="today-focus-fire" aria-label={`Fire Claude in ${title}`} title="Fire Claude"
                  onClick={() => void launchActions.claude(s.path ?? "", title)}>
                  <AgentMark size={14} decorative /> Fire
                </button>
              </span>
            );
          })}
        </div>
      )}
    </div>
  );
}
