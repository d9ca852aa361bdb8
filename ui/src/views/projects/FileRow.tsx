// One agent file as a row: its kind, name, scope and what it holds.
import type { KeyboardEvent } from "react";
import { BookOpenText, Gear, Lightning, Robot, Sparkle, TerminalWindow, User } from "@phosphor-icons/react";
import { fileSize } from "../../format/numbers";
import { relativeTime } from "../../format/time";
import { openFileDrawer } from "../../drawers/DrawerHost";
import type { AgentFile } from "../../wire/records";
import { ScopeStamp } from "../../widgets/Layout";
import { launchActions } from "../../widgets/launch";

export function FileIcon({ file }: { file: Pick<AgentFile, "kind" | "scope"> }) {
  const size = 16;
  if (file.kind === "memory") return file.scope === "user" ? <User size={size} aria-hidden /> : <BookOpenText size={size} aria-hidden />;
  if (file.kind === "skill") return <Sparkle size={size} aria-hidden />;
  if (file.kind === "command") return <TerminalWindow size={size} aria-hidden />;
  if (file.kind === "agent") return <Robot size={size} aria-hidden />;
  if (file.kind === "config") return <Gear size={size} aria-hidden />;
  return <Lightning size={size} aria-hidden />;
}

export function fileRowLine(file: AgentFile): string {
  if (file.description) return file.description;
  if (file.exists) return `${fileSize(file.size)}${file.modified ? ` · edited ${relativeTime(file.modified)}` : ""}`;
  return "Not created yet";
}

export function FileRow({ file }: { file: AgentFile }) {
  const open = () => openFileDrawer(file);
  const keys = (e: KeyboardEvent) => {
    if ((e.key === "Enter" || e.key === " ") && e.target === e.currentTarget) {
      e.preventDefault();
      open();
    }
  };
  return (
    <li className={`p-file-row kind-${file.kind}`} role="button" tabIndex={0} onClick={open} onKeyDown={keys}>
      <span className="p-file-icon"><FileIcon file={file} /></span>
      <span className={`p-file-name${file.kind === "command" ? " mono" : ""}`}>{file.name}</span>
      <ScopeStamp scope={file.scope} />
      <span className="p-file-line">{fileRowLine(file)}</span>
      {file.exists ? (
        <button
          type="button"
          className="w-button small"
          onClick={(e) => {
            e.stopPropagation();
            void launchActions.editor(file.path);
          }}
        >
          VS Code
        </button>
      ) : (
        <span className="p-file-create"> Create</span>
      )}
    </li>
  );
}
