// Glass & background: the panels, what glows behind them, and how the window meets the desktop.
import { Note } from "../../../appearance/blocks";
import { BackgroundControl, GlassControl, TitleBarFields, WindowMaterialControl } from "../../../appearance/panelControls";
import { Block, PaneHead, ResetLink } from "../blocks";
import { RESETS } from "../lookLogic";
import { useLookEdit } from "./look/useLookEdit";
import "./look.css";

export function GlassPane() {
  const { look, change, platform } = useLookEdit();
  const reset = RESETS.glass;
  return (
    <div className="set-look">
      <PaneHead pane="glass" preview aside={<ResetLink keys={reset.keys} group={reset.group} />} />
      <Block id="panels" title="Panels" hint="Solid like paper, clear like glass, or frosted like acrylic. The dials below fine-tune the glass.">
        <GlassControl look={look} onChange={change} withSurface />
      </Block>
      <Block id="background" title="Background" hint="What glows through glass panels. Painted in your theme's colours, or a picture of your own.">
        <BackgroundControl look={look} onChange={change} />
      </Block>
      <Block
        id="window"
        title="Window"
        hint={platform === "windows"
          ? "Let the desktop show through, and choose who draws the title bar."
          : "How the window meets your desktop."}
      >
        <div className="set-part">
          <h4 className="set-part-title">Material</h4>
          <WindowMaterialControl look={look} onChange={change} platform={platform} />
          {platform === "linux" && (
            <Note>
              The window itself stays opaque, so the glass looks the same on GNOME, KDE and tiling window managers. For
              the most depth, pair Glass or Acrylic panels with the Mesh or Aurora background.
            </Note>
          )}
        </div>
        <div className="set-part set-titlebar">
          <h4 className="set-part-title">Title bar</h4>
          <TitleBarFields look={look} onChange={change} platform={platform} />
        </div>
      </Block>
    </div>
  );
}
