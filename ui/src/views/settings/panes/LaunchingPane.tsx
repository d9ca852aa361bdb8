// Settings pane 05: the terminal and editor projects open in, and the Codex and Claude commands.
import { useEffect, useState } from "react";
import { api } from "../../../shell/api";
import { chooseFile } from "../../../shell/dialogs";
import { errorText } from "../../../shell/errorText";
import type { DetectedTools } from "../../../shell/records";
import { useStore } from "../../../store/store";
import { terminalChoices } from "../../../widgets/terminalChoices";
import { Block, FoundChip, Line, PaneHead } from "../blocks";
import { opensIn, type TextKey, terminalHint } from "../launchingLogic";
import { useSettingEdits } from "./launching/useSettingEdits";
import "../../../appearance/appearance.css";
import "./launching.css";
import "./selects.css";

type Tools = { state: "loading" } | { state: "ready"; tools: DetectedTools; under: string } | { state: "error"; error: string };

/** What is installed here, asked once when the pane opens. */
function useTools(): Tools {
  const [tools, setTools] = useState<Tools>({ state: "loading" });
  useEffect(() => {
    let live = true;
    const under = useStore.getState().settings.terminal;
    api.tools().then(
      (t) => live && setTools({ state: "ready", tools: t, under }),
      (e) => live && setTools({ state: "error", error: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, []);
  return tools;
}

export function LaunchingPane() {
  const platform = useStore((s) => s.platform);
  const terminal = useStore((s) => s.settings.terminal);
  const tools = useTools();
  const found = tools.state === "ready" ? tools.tools : null;
  const edits = useSettingEdits();
  const choices = terminalChoices(platform, found, terminal);
  const windows = platform === "windows";
  const opens = opensIn(windows ? "auto" : terminal, choices, found, tools.state === "ready" ? tools.under : null);
  const hint = terminalHint(platform, opens);
  const chip = (name: string, path: string | null | undefined) => found && <FoundChip name={name} path={path} />;

  const field = (key: TextKey, placeholder: string) => (id: string) => (
    <input
      id={id} type="text" className="ap-input ln-field" spellCheck={false} autoComplete="off" placeholder={placeholder}
      value={edits.value(key)} onChange={(e) => edits.change(key, e.currentTarget.value)} onBlur={() => edits.blur(key)}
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
            <select id={id} className="ap-input ln-select" value={terminal} onChange={(e) => void useStore.getState().saveSettings({ terminal: e.currentTarget.value })}>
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
        {tools.state === "error" && <p className="ln-note" role="alert">{tools.error}</p>}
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
