// The launch step: the tools found here, the terminal to open projects in,
// and the folders from the agent history to bring in as projects.
import type { DetectedTools, ProjectSessions } from "../../wire/records";
import { ChoiceChips, Field, Note } from "../../appearance/blocks";
import { relativeTime } from "../../format/time";
import { baseName } from "../../format/paths";
import { middleCut } from "../../format/text";
import type { Choice } from "../../widgets/terminalChoices";
import { countText, terminalControl } from "./flow";

export type Load<T> = { state: "idle" } | { state: "loading" } | { state: "ready"; value: T } | { state: "error"; error: string };

const TOOL_ROWS: ReadonlyArray<{ key: "terminal" | "editor" | "claude" | "codex" | "git"; label: string; none: string }> = [
  { key: "terminal", label: "Terminal", none: "None found. Pick one below, or install one." },
  { key: "editor", label: "Code editor", none: "None found. You can point Vesk at one in Settings." },
  { key: "claude", label: "Claude Code", none: "Not installed. Install it to fire sessions from Vesk." },
  { key: "codex", label: "Codex", none: "Not installed. Local history is still available to read." },
  { key: "git", label: "Git", none: "Not found. Tickets show branches when it's installed." },
];

function Tools({ tools, choices }: { tools: Load<DetectedTools>; choices: Choice[] }) {
  if (tools.state === "error") return <Note tone="warn">Vesk couldn't look for tools just now ({tools.error}). You can set them in Settings.</Note>;
  if (tools.state !== "ready") return <p className="ob-loading">Looking for your tools…</p>;
  const t = tools.value;
  return (
    <ul className="ob-tools" aria-label="On this computer">
      {TOOL_ROWS.map((row) => {
        const raw = row.key === "terminal" ? (t.terminal ? choices.find((c) => c.value === t.terminal)?.label ?? t.terminal : null) : t[row.key];
        const value = raw ? middleCut(raw, 52) : null;
        return (
          <li key={row.key} className="ob-tool" data-found={value ? "yes" : "no"}>
            <span className="ob-tool-label">{row.label}</span>
            {value ? (
              <>
                <span className="ob-found">Found</span>
                <span className={/[\\/]/.test(value) ? "ob-tool-value ob-mono" : "ob-tool-value"} title={raw ?? undefined}>{value}</span>
              </>
            ) : (
              <>
                <span className="ob-missing">Not found</span>
                <span className="ob-tool-value">{row.none}</span>
              </>
            )}
          </li>
        );
      })}
    </ul>
  );
}

export function LaunchStep({ tools, history, choices, terminal, onTerminal, platform, picked, onPicked }: {
  tools: Load<DetectedTools>; history: Load<ProjectSessions[]>; choices: Choice[]; terminal: string;
  onTerminal: (value: string) => void; platform: string; picked: string[]; onPicked: (paths: string[]) => void;
}) {
  const hint = platform === "windows"
    ? "Automatic uses Windows Terminal when it's installed, and PowerShell or Command Prompt otherwise."
    : platform === "linux" ? "Automatic tries the terminals Vesk knows, starting with your desktop's own." : "Projects open in Terminal.";
  const list = terminalControl(choices.length) === "list";
  return (
    <>
      <h3 className="ob-head">On this computer</h3>
      <Tools tools={tools} choices={choices} />
      <h3 className="ob-head">Terminal</h3>
      {list ? (
        <Field label="Open projects in" htmlFor="ob-terminal" hint={hint}>
          <select id="ob-terminal" className="ap-input" value={terminal} onChange={(e) => onTerminal(e.currentTarget.value)}>
            {choices.map((c) => <option key={c.value} value={c.value}>{c.label}</option>)}
          </select>
        </Field>
      ) : (
        <ChoiceChips label="Open projects in" variant="seg" value={terminal} onChange={onTerminal} hint={hint} options={choices} />
      )}
      <h3 className="ob-head">Projects from agent history</h3>
      {history.state === "error" && <Note tone="warn">Vesk couldn't read Claude Code's history ({history.error}). You can add projects any time.</Note>}
      {(history.state === "idle" || history.state === "loading") && <p className="ob-loading">Reading Claude Code's history…</p>}
      {history.state === "ready" && history.value.length === 0 && (
        <p className="ap-hint">Nothing new to bring in. Once you've used Claude Code in a folder, add it from Projects and its sessions show up as tickets.</p>
      )}
      {history.state === "ready" && history.value.length > 0 && (
        <>
          <div className="ob-history-bar">
            <p className="ap-hint">Folders you've worked in with Claude Code. Tick the ones to add as projects; their sessions hang on the rail as tickets.</p>
            <button type="button" className="ap-button" onClick={() => onPicked(history.value.map((p) => p.cwd!))}>Select all</button>
            <button type="button" className="ap-button" onClick={() => onPicked([])}>Clear</button>
          </div>
          <ul className="ob-history" aria-label="Projects from agent history">
            {history.value.map((p) => {
              const cwd = p.cwd!;
              const on = picked.includes(cwd);
              return (
                <li key={cwd}>
                  <label className="ob-candidate">
                    <input type="checkbox" checked={on} onChange={() => onPicked(on ? picked.filter((x) => x !== cwd) : [...picked, cwd])} />
                    <span className="ob-cand-name">{baseName(cwd)}</span>
                    <span className="ob-mono ob-cand-path">{middleCut(cwd, 58)}</span>
                    <span className="ob-cand-meta">{countText(p.sessionCount, "session", "sessions")} · {relativeTime(p.lastActive)}</span>
                  </label>
                </li>
              );
            })}
          </ul>
          <p className="ob-status" role="status">{countText(picked.length, "project", "projects")} will be added when you finish.</p>
        </>
      )}
    </>
  );
}
