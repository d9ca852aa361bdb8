// Appearance: looks, theme, accent, fonts and the name the home greets.
import { lookSummary } from "../../../appearance/logic";
import { AccentControl, FontControl, LookPresets, ThemeControl } from "../../../appearance/lookControls";
import { withLook } from "../../../look/looks";
import { useStore } from "../../../store/store";
import { Block, PaneHead, ResetLink } from "../blocks";
import { lookPickToast, RESETS } from "../lookLogic";
import { NameField } from "./look/NameField";
import { applyWithUndo, useLookEdit } from "./look/useLookEdit";
import "./look.css";

function pickLook(id: string) {
  const before = useStore.getState().settings.appearance;
  applyWithUndo(withLook(before, id), lookPickToast(before, id));
}

export function AppearancePane() {
  const { look, change } = useLookEdit();
  const reset = RESETS.appearance;
  return (
    <div className="set-look">
      <PaneHead
        pane="appearance"
        preview
        extra={<p className="set-look-summary">{lookSummary(look).join(" · ")}</p>}
        aside={<ResetLink keys={reset.keys} group={reset.group} />}
      />
      <Block id="looks" title="Start from a look" hint="A whole look in one go. Your name and custom CSS stay as they are.">
        <LookPresets look={look} onPick={pickLook} />
      </Block>
      <Block id="theme" title="Theme" hint="Each theme has a light and a dark side. Its fonts come along too, unless you've picked your own.">
        <ThemeControl look={look} onChange={change} withMode />
      </Block>
      <Block id="accent" title="Accent" hint="Buttons, links and the chosen things. Vesk keeps it readable in both lights.">
        <AccentControl look={look} onChange={change} />
      </Block>
      <Block id="type" title="Type" hint="Three fonts: one for headings, one for reading, one for code. All bundled with Vesk.">
        <FontControl look={look} onChange={change} name={look.name} />
      </Block>
      <Block id="name" title="Your name" hint="For the greeting on Home. Leave it empty for a plain hello.">
        <NameField labelledBy="set-name-title" />
      </Block>
    </div>
  );
}
