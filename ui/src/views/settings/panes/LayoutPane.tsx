// Layout & motion: shape and size, movement and texture, the ticket rail and the sidebar.
import { Note } from "../../../appearance/blocks";
import {
  MotionFields, ShapeFields, SidebarEntrySwitches, SidebarStyleField, TicketFields,
} from "../../../appearance/panelControls";
import { useMedia } from "../../../widgets/hooks";
import { Block, PaneHead, ResetLink } from "../blocks";
import { RESETS } from "../lookLogic";
import { useLookEdit } from "./look/useLookEdit";
import "./look.css";

export function LayoutPane() {
  const { look, change } = useLookEdit();
  const systemStill = useMedia("(prefers-reduced-motion: reduce)");
  const reset = RESETS.layout;
  return (
    <div className="set-look">
      <PaneHead pane="layout" preview aside={<ResetLink keys={reset.keys} group={reset.group} />} />
      <Block id="shape" title="Shape and size" hint="How round, how roomy, and how big everything is.">
        <ShapeFields look={look} onChange={change} />
      </Block>
      <Block id="feel" title="Motion and texture">
        <MotionFields look={look} onChange={change} />
        {systemStill && look.motion === "full" && (
          <Note>Your system asks for less motion, so Vesk keeps still either way.</Note>
        )}
      </Block>
      <Block id="tickets" title="The rail" hint="Claude sessions hang on a steel rail as order tickets.">
        <TicketFields look={look} onChange={change} />
      </Block>
      <Block id="sidebar" title="Navigation" hint="The sidebar, full with names or a slim rail of icons. Hide the entries you don't use.">
        <SidebarStyleField look={look} onChange={change} />
        <div className="set-part">
          <h4 className="set-part-title">Entries</h4>
          <SidebarEntrySwitches look={look} onChange={change} />
        </div>
      </Block>
    </div>
  );
}
