// Home: which layout the home page uses, and which of its parts show.
import { Note } from "../../../appearance/blocks";
import { HomeLayoutControl, HomeWidgetsControl } from "../../../appearance/panelControls";
import { useStore } from "../../../store/store";
import { Block, PaneHead, ResetLink } from "../blocks";
import { RESETS, widgetSplit } from "../lookLogic";
import { useLookEdit } from "./look/useLookEdit";
import "./look.css";

export function HomePane() {
  const { look, change } = useLookEdit();
  const reset = RESETS.home;
  const { name, shown, others } = widgetSplit(look.home);
  return (
    <div className="set-look">
      <PaneHead
        pane="home"
        preview
        extra={<p className="set-look-summary">You can also switch from the Layout button in the corner of Home.</p>}
        aside={<ResetLink keys={reset.keys} group={reset.group} />}
      />
      <Block
        id="home-layout"
        title="Layout"
        hint="Six ways to lay out the home screen. Each shows the same kitchen, arranged for a different kind of day."
        aside={
          <button type="button" className="w-button small" onClick={() => useStore.getState().go({ view: "today" })}>
            Open Home
          </button>
        }
      >
        <HomeLayoutControl look={look} onChange={change} />
      </Block>
      <Block id="widgets" title="Widgets" hint={`The parts of ${name} you can switch on or off.`}>
        <HomeWidgetsControl look={look} onChange={change} only={shown} label={`Widgets on ${name}`} />
        {others.length > 0 && (
          <details className="set-more">
            <summary>{others.length} more for other layouts</summary>
            <Note>{name} doesn't show these. They apply when you switch to a layout that does.</Note>
            <HomeWidgetsControl look={look} onChange={change} only={others} label="Widgets for other layouts" />
          </details>
        )}
      </Block>
    </div>
  );
}
