// Advanced: your own CSS, look codes, and starting over.
import { LookCodeControl } from "../../../appearance/lookControls";
import { useStore } from "../../../store/store";
import { Block, Line, PaneHead } from "../blocks";
import { shippedLook } from "../lookLogic";
import { CustomCss } from "./look/CustomCss";
import { applyWithUndo, useLookEdit } from "./look/useLookEdit";
import "./look.css";

async function resetAppearance() {
  const yes = await useStore.getState().confirm({
    title: "Reset appearance?",
    body: "Theme, fonts, glass, background, home layout, sidebar and custom CSS go back to how Vesk ships. Your name stays.",
    confirm: "Reset appearance",
    danger: true,
  });
  if (yes) applyWithUndo(shippedLook(useStore.getState().settings.appearance), "Appearance reset.");
}

async function runSetupAgain() {
  const yes = await useStore.getState().confirm({
    title: "Run setup again?",
    body: "The welcome screens come back so you can choose your look from the start. Nothing else changes.",
    confirm: "Run setup",
  });
  if (yes) await useStore.getState().saveSettings({ onboarded: false });
}

export function AdvancedPane() {
  const { look } = useLookEdit();
  return (
    <div className="set-look">
      <PaneHead pane="advanced" />
      <Block id="css" title="Custom CSS" hint="For tinkering. Loaded after Vesk's styles, on this computer only.">
        <CustomCss />
      </Block>
      <Block
        id="share"
        title="Share a look"
        hint="Your look as a short code: theme, fonts, glass, background and layout. Your name, custom CSS and wallpaper stay here."
      >
        <LookCodeControl look={look} onChange={(decoded) => applyWithUndo(decoded, "Look applied.")} />
      </Block>
      <Block id="start-over" title="Start over">
        <Line label="Reset appearance" hint="Everything about the look back to how Vesk ships. You can undo it straight after.">
          <button type="button" className="w-button" onClick={() => void resetAppearance()}>Reset appearance…</button>
        </Line>
        <Line label="Run setup again" hint="Walk through the welcome screens and pick your look side by side with a preview.">
          <button type="button" className="w-button" onClick={() => void runSetupAgain()}>Run setup again…</button>
        </Line>
      </Block>
    </div>
  );
}
