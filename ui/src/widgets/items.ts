// How an item is named and described wherever it is listed, and the agent of a session.
import { kindLabels } from "../markdown/itemWords";
import type { ItemKind } from "../store/types";
import type { SessionSummary } from "../shell/records";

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
