// How an item is named and described wherever it is listed.
import { money } from "../format/numbers";
import { relativeTime } from "../format/time";
import { baseName } from "../format/paths";
import { itemPath } from "../store/itemEdits";
import type { Item, ItemKind } from "../store/types";
import type { SessionSummary } from "../shell/records";

export const kindLabels: Record<ItemKind, string> = {
  project: "Project",
  note: "Note",
  secret: "Lockbox",
  subscription: "Subscription",
  folder: "Folder",
  sticky: "Sticky note",
};

export function kindLabel(kind: string): string {
  return kindLabels[kind as ItemKind] ?? kindLabels.note;
}

export function displayTitle(item: Item): string {
  if (item.title.trim() !== "") return item.title;
  if (item.kind === "folder" || item.kind === "project") {
    const path = itemPath(item);
    if (path) return baseName(path);
  }
  return "Untitled";
}

function text(v: unknown): string {
  return typeof v === "string" ? v.trim() : "";
}

export function itemSubLine(item: Item, now = Date.now()): string {
  switch (item.kind) {
    case "project":
    case "folder":
      return itemPath(item) ?? "No folder linked";
    case "secret": {
      if (item.locked) return "Locked";
      const parts = [text(item.data.username), text(item.data.url)].filter((p) => p !== "");
      return parts.length > 0 ? parts.join(" · ") : "Lockbox";
    }
    case "subscription": {
      const amount = item.data.amount;
      if (typeof amount !== "number" || !Number.isFinite(amount)) return "Subscription";
      const currency = text(item.data.currency) || "USD";
      const cycle = text(item.data.cycle) || "monthly";
      return `${money(amount, currency)} ${cycle}`;
    }
    default:
      return `Edited ${relativeTime(item.updatedAt, now)}`;
  }
}

export type Provider = "claude" | "codex";

export function sessionProvider(session: Pick<SessionSummary, "provider">): Provider {
  return session.provider === "codex" ? "codex" : "claude";
}

export function providerName(provider: Provider): string {
  return provider === "codex" ? "Codex" : "Claude";
}
