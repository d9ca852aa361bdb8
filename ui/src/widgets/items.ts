// How an item is named and described wherever it is listed, and the agent of a session.
import { kindLabels } from "../markdown/itemWords";
import type { Item, ItemKind } from "../store/types";
import type { SessionSummary } from "../wire/records";

// One copy of the item names for the whole page; the notes' links and menus use it too.
export { displayTitle, itemSubLine, kindLabels } from "../markdown/itemWords";

export function kindLabel(kind: string): string {
  return kindLabels[kind as ItemKind] ?? kindLabels.note;
}

export type Provider = "claude" | "codex";

export function sessionProvider(session: Pick<SessionSummary, "provider">): Provider {
  return session.provider === "codex" ? "codex" : "claude";
}

export function providerName(provider: Provider): string {
  return provider === "codex" ? "Codex" : "Claude";
}

export function projectPath(item: Pick<Item, "data">): string | null {
  const p = item.data?.path;
  return typeof p === "string" && p.trim() !== "" ? p : null;
}

/** The folders of all projects, for the agent-file commands that scan them. */
export function projectFolders(items: Item[]): string[] {
  return items.filter((it) => it.kind === "project").map(projectPath).filter((p): p is string => p !== null);
}
