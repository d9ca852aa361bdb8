// How an item is named in lists and links: its display title, kind label and sub line.
import { baseName } from "../format/paths";
import { money } from "../format/numbers";
import { relativeTime } from "../format/time";
import { itemPath } from "../store/itemEdits";
import type { Item, ItemKind } from "../store/types";

export const kindLabels: Record<ItemKind, string> = {
  project: "Project",
  note: "Note",
  secret: "Lockbox",
  subscription: "Subscription",
  folder: "Folder",
  sticky: "Sticky note",
};

export function displayTitle(item: Item): string {
  if (item.title.trim() !== "") return item.title;
  if (item.kind === "folder" || item.kind === "project") {
    const path = itemPath(item);
    if (path) return baseName(path);
  }
  return "Untitled";
}

export function itemSubLine(item: Item, now = Date.now()): string {
  const d = item.data ?? {};
  switch (item.kind) {
    case "project":
    case "folder":
      return itemPath(item) ?? "No folder linked";
    case "secret": {
      if (item.locked) return "Locked";
      const parts = [d.username, d.url].filter((v): v is string => typeof v === "string" && v !== "");
      return parts.length ? parts.join(" · ") : "Lockbox";
    }
    case "subscription": {
      if (typeof d.amount !== "number") return "Subscription";
      const currency = typeof d.currency === "string" && d.currency ? d.currency : "USD";
      const cycle = typeof d.cycle === "string" && d.cycle ? d.cycle : "monthly";
      return `${money(d.amount, currency)} ${cycle}`;
    }
    default:
      return `Edited ${relativeTime(item.updatedAt, now)}`;
  }
}
