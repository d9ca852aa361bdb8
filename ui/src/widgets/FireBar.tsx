// Buttons that open a folder in Claude, Codex, the editor, a terminal or the file manager.
//
// FireBar props: path, title (the item's display title), hasSessions? (false disables "Continue last").
// FireMini props: path, title, stop? (presses and Enter stay inside, for use inside a clickable row).
import type { KeyboardEvent, MouseEvent, ReactElement } from "react";
import { ArrowClockwise, Code, FolderOpen, Terminal } from "@phosphor-icons/react";
import { useStore } from "../store/store";
import { AgentMark } from "./Layout";
import { fileManagerName, launchActions } from "./launch";

export function FireBar({ path, title, hasSessions }: { path: string; title: string; hasSessions?: boolean }) {
  const manager = fileManagerName(useStore((s) => s.platform));
  return (
    <div className="w-firebar" role="group" aria-label="Open this folder">
      <button type="button" className="w-fire main" onClick={() => void launchActions.claude(path, title)}>
        <AgentMark provider="claude" size={18} decorative /> Fire Claude
      </button>
      <button type="button" className="w-fire" onClick={() => void launchActions.codex(path, title)}>
        <AgentMark provider="codex" size={16} decorative /> Fire Codex
      </button>
      <span className="w-fire-pair">
        <button type="button" className="w-fire" title="claude --continue" disabled={hasSessions === false} onClick={() => void launchActions.continueLast(path, title)}>
          <ArrowClockwise size={15} aria-hidden /> Continue last
        </button>
        <button type="button" className="w-fire" title="codex resume --last" onClick={() => void launchActions.continueCodex(path, title)}>
          <ArrowClockwise size={15} aria-hidden /> Continue Codex
        </button>
      </span>
      <span className="w-fire-trio">
        <button type="button" className="w-fire quiet" onClick={() => void launchActions.editor(path)}>
          <Code size={15} aria-hidden /> VS Code
        </button>
        <button type="button" className="w-fire quiet" onClick={() => void launchActions.terminal(path, title)}>
          <Terminal size={15} aria-hidden /> Terminal
        </button>
        <button type="button" className="w-fire quiet" onClick={() => void launchActions.explorer(path)}>
          <FolderOpen size={15} aria-hidden /> {manager}
        </button>
      </span>
    </div>
  );
}

export function FireMini({ path, title, stop }: { path: string; title: string; stop?: boolean }) {
  const manager = fileManagerName(useStore((s) => s.platform));
  const press = (work: () => void) => (e: MouseEvent) => {
    if (stop) e.stopPropagation();
    work();
  };
  const keys = (e: KeyboardEvent) => {
    if (stop && e.key === "Enter") e.stopPropagation();
  };
  const buttons: [string, string, () => void, ReactElement][] = [
    ["Fire Claude here", "Fire Claude", () => void launchActions.claude(path, title), <AgentMark key="c" provider="claude" size={15} decorative />],
    ["Fire Codex here", "Fire Codex", () => void launchActions.codex(path, title), <AgentMark key="x" provider="codex" size={14} decorative />],
    ["Open in VS Code", "VS Code", () => void launchActions.editor(path), <Code key="e" size={15} aria-hidden />],
    ["Open a terminal here", "Terminal", () => void launchActions.terminal(path, title), <Terminal key="t" size={15} aria-hidden />],
    [`Show in ${manager}`, manager, () => void launchActions.explorer(path), <FolderOpen key="f" size={15} aria-hidden />],
  ];
  return (
    <span className="w-firemini" role="group" aria-label="Open here" onKeyDown={keys}>
      {buttons.map(([name, tip, work, glyph]) => (
        <button key={name} type="button" className="w-icon-button small" aria-label={name} title={tip} onClick={press(work)}>
          {glyph}
        </button>
      ))}
    </span>
  );
}
