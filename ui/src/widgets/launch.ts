// Starting Claude, Codex, the editor, a terminal or the file manager for a
// folder. Every launch goes through runWithToast, so a failure shows the
// native side's sentence.
import { baseName } from "../format/paths";
import { api } from "../bridge/api";
import type { SessionSummary } from "../wire/records";
import { useStore } from "../store/store";
import { providerName, sessionProvider } from "./items";

const run = (work: () => Promise<unknown>, message?: string) =>
  useStore.getState().runWithToast(work, message);

export const launchActions = {
  claude: (path: string, title?: string) =>
    run(() => api.claude(path, "new", undefined, title), "Firing up Claude"),
  codex: (path: string, title?: string) =>
    run(() => api.codex(path, "new", undefined, title), "Firing up Codex"),
  continueLast: (path: string, title?: string) =>
    run(() => api.claude(path, "continue", undefined, title), "Picking up where you left off"),
  continueCodex: (path: string, title?: string) =>
    run(() => api.codex(path, "continue", undefined, title), "Continuing in Codex"),
  editor: (path: string) => run(() => api.editor(path), "Opening in your editor"),
  terminal: (path: string, title?: string) => run(() => api.terminal(path, title)),
  explorer: (path: string) => run(() => api.reveal(path)),
};

export function fileManagerName(platform: string): string {
  if (platform === "windows") return "Explorer";
  if (platform === "macos") return "Finder";
  return "Files";
}

export const ARCHIVED_SESSION = "Archived sessions are available to read here.";
export const NO_SESSION_FOLDER = "This session doesn't say which folder it ran in.";

/** Resumes a session in its own agent; archived or folderless sessions are refused before any call. */
export async function resumeSession(session: SessionSummary, title?: string): Promise<boolean> {
  const store = useStore.getState();
  if (session.archived) {
    store.toast(ARCHIVED_SESSION, "info");
    return false;
  }
  const cwd = session.cwd ?? "";
  if (cwd.trim() === "") {
    store.toast(NO_SESSION_FOLDER, "error");
    return false;
  }
  const provider = sessionProvider(session);
  const name = title || baseName(cwd);
  const launch = provider === "codex" ? api.codex : api.claude;
  return run(() => launch(cwd, "resume", session.id, name), `Resuming in ${providerName(provider)}`);
}

const RESUMABLE_ID = /^[A-Za-z0-9-]{1,64}$/;

/** The command a user could type to resume the session, or null for an id no shell should see. */
export function resumeCommandText(session: Pick<SessionSummary, "id" | "provider">): string | null {
  if (!RESUMABLE_ID.test(session.id)) return null;
  return sessionProvider(session) === "codex" ? `codex resume ${session.id}` : `claude --resume ${session.id}`;
}
