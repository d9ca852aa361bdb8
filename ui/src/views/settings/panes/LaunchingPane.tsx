// Settings pane 05: the terminal and editor projects open in, and the Codex and Claude commands.
import { api } from "../../../bridge/api";
import { chooseFile } from "../../../bridge/dialogs";
import type { DetectedTools } from "../../../wire/records";
import { useStore } from "../../../store/store";
import { terminalChoices } from "../../../widgets/terminalChoices";
import { Block, FoundChip, Line, PaneHead } from "../blocks";
import { opensIn, type TextKey, terminalHint } from "../launchingLogic";
import { useOnce } from "../useOnce";
import { useSettingEdits } from "./useSettingEdits";
import "../../../appearance/appearance.css";
import "./launching.css";

/** What is installed here, asked once when the pane opens, with the terminal setting it was asked under. */
async function lookForTools(): Promise<{ tools: DetectedTools; under: string }> {
  const under = useStore.getState().settings.terminal;
  return { tools: await api.tools(), under };
}

export function LaunchingPane() {
  const platform = useStore((s) => s.platform);
  const terminal = useStore((s) => s.settings.terminal);
  const asked = useOnce(lookForTools);
  const found = asked?.value?.tools ?? null;
  const edits = useSettingEdits();
  const choices = terminalChoices(platform, found, terminal);
  const windows = platform === "windows";
  const opens = opensIn(windows ? "auto" : terminal, choices, found, asked?.value?.under ?? null);
  const hint = terminalHint(platform, opens);
  const chip = (name: string, path: string | null | undefined) => found && <FoundChip name={name} path={path} />;

  const field = (key: TextKey, placeholder: string) => (id: string) => (
    <input
      id={id} type="text" className="ap-input lch-field" spellCheck={false} autoComplete="off" placeholder={placeholder}
      value={edits.value(key)} onChange={(e) => edits.edit(key, e.currentTarget.value)} onBlur={() => edits.leave(key)}
    />
  );

  const browse = async () => {
    const picked = await chooseFile("Choose your editor");
    if (!picked) return;
    edits.drop("editorPath");
    await useStore.getState().saveSettings({ editorPath: picked });
  };

  return (
    <>
      <PaneHead pane="launching" />
      <Block id="open" title="Where things open" hint="Fire opens a project folder in these.">
        <Line label="Terminal" hint={hint && <>{hint}{windows && <> {chip("Windows Terminal", found?.windowsTerminal ? "wt" : null)}</>}</>}>
          {(id) => (
            <select id={id} className="set-select" value={terminal} onChange={(e) => void useStore.getState().saveSettings({ terminal: e.currentTarget.value })}>
              {choices.map((c) => <option key={c.value} value={c.value}>{c.label}</option>)}
            </select>
          )}
        </Line>
        <Line
          label="Code editor"
          hint={windows ? <>Leave empty to use VS Code. Or point at Cursor, Windsurf, or any editor's .exe. {chip("VS Code", found?.editor)}</> : chip("VS Code", found?.editor)}
        >
          {(id) => (
            <>
              {field("editorPath", found?.editor || "code")(id)}
              <button type="button" className="ap-button" onClick={() => void browse()}>Browse</button>
            </>
          )}
        </Line>
        {asked?.error && <p className="lch-note" role="alert">{asked.error}</p>}
      </Block>
      <Block id="codex" title="Codex" hint="New and resumed sessions open in your terminal.">
        <Line label="Codex command" hint={chip("codex", found?.codex)}>{field("codexCommand", "codex")}</Line>
        <Line label="Extra arguments" hint="Added when Vesk starts Codex.">{field("codexArgs", "Optional arguments")}</Line>
      </Block>
      <Block id="claude" title="Claude Code">
        <Line label="Claude command" hint={chip("claude", found?.claude)}>{field("claudeCommand", "claude")}</Line>
        <Line label="Extra arguments" hint="Added every time Claude is fired, e.g. --model opus">{field("claudeArgs", "--model opus")}</Line>
      </Block>
    </>
  );
}
