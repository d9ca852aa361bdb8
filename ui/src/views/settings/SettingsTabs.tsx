// The tab bar "Settings sections": the groups in order, a tab per pane, only the current tab in the tab order.
import { Fragment, type KeyboardEvent, type MouseEvent } from "react";
import { openSettingsPane } from "./navigation";
import { PANE_ICONS } from "./paneIcons";
import { tabAfterKey } from "./paneTabs";
import { GROUPS, PANES, type PaneId } from "./panes";

export const PANE_REGION_ID = "set-pane";

const tabId = (pane: PaneId) => `set-tab-${pane}`;

export function SettingsTabs({ current }: { current: PaneId }) {
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const at = PANES.findIndex((p) => tabId(p.id) === (e.target as HTMLElement).id);
    if (at < 0) return;
    const next = tabAfterKey(e.key, at, PANES.length);
    if (next === null) return;
    e.preventDefault();
    const pane = PANES[next]!.id;
    openSettingsPane(pane);
    document.getElementById(tabId(pane))?.focus();
  };
  // A click from the keyboard (Enter or Space) carries no pointer detail: only then does focus move to the pane.
  const onClick = (pane: PaneId, e: MouseEvent) => openSettingsPane(pane, { focus: e.detail === 0 });

  return (
    <div className="set-tabs" role="tablist" aria-label="Settings sections" onKeyDown={onKeyDown}>
      {GROUPS.map((group, gi) => (
        <Fragment key={group.id}>
          {gi > 0 && <span className="set-tab-sep" aria-hidden />}
          <div className="set-tab-group" role="presentation">
            {PANES.filter((p) => p.group === group.id).map((p) => {
              const Icon = PANE_ICONS[p.id];
              const on = p.id === current;
              return (
                <button
                  key={p.id}
                  id={tabId(p.id)}
                  type="button"
                  role="tab"
                  className={`set-tab${on ? " is-current" : ""}`}
                  aria-selected={on}
                  aria-controls={PANE_REGION_ID}
                  tabIndex={on ? 0 : -1}
                  title={`${p.title} · ${group.name}`}
                  data-pane={p.id}
                  onClick={(e) => onClick(p.id, e)}
                >
                  <Icon size={16} weight={on ? "fill" : "regular"} aria-hidden />
                  <span>{p.title}</span>
                </button>
              );
            })}
          </div>
        </Fragment>
      ))}
    </div>
  );
}
