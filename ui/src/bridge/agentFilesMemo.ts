// Identical agent-file requests share one call; the list on disk is costly to walk.
import type { AgentFileList } from "../wire/records";

const LIMIT = 8;
const memo = new Map<string, Promise<AgentFileList>>();

export function agentFilesKey(cwds: string[], includeProjectInstructions: boolean): string {
  const folders = [...new Set(cwds)].sort();
  return JSON.stringify([folders, includeProjectInstructions]);
}

export function agentFilesMemo(
  cwds: string[],
  includeProjectInstructions: boolean,
  fetch: () => Promise<AgentFileList>,
): Promise<AgentFileList> {
  const key = agentFilesKey(cwds, includeProjectInstructions);
  const known = memo.get(key);
  if (known) return known;
  if (memo.size >= LIMIT) {
    const oldest = memo.keys().next().value;
    if (oldest !== undefined) memo.delete(oldest);
  }
  const entry = fetch();
  memo.set(key, entry);
  entry.catch(() => {
    if (memo.get(key) === entry) memo.delete(key);
  });
  return entry;
}

export function clearAgentFilesMemo(): void {
  memo.clear();
}

export function agentFilesMemoSize(): number {
  return memo.size;
}

/** The Skills view's "include project instructions" option; a read error counts as false. */
export function readProjectInstructionsOption(): boolean {
  try {
    return localStorage.getItem("vesk:project-instructions") === "true";
  } catch {
    return false;
  }
}
