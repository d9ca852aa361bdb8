// The bin's groups and the days an entry has before it goes for good.
import type { Item, ItemKind } from "../../store/types";

export const BIN_DAYS = 30;
const DAY_MS = 86_400_000;

export const BIN_GROUPS: [ItemKind, string][] = [
  ["project", "Projects"], ["note", "Notes"], ["sticky", "Sticky notes"],
  ["secret", "Lockbox entries"], ["subscription", "Subscriptions"], ["folder", "Folders"],
];

export function daysLeft(deletedAt: number, now: number): number {
  return Math.max(0, BIN_DAYS - Math.floor((now - deletedAt) / DAY_MS));
}

export function leftText(days: number): string {
  if (days === 0) return "goes today";
  return `${days} ${days === 1 ? "day" : "days"} left`;
}

export function binGroups(entries: Item[]): { kind: ItemKind; heading: string; items: Item[] }[] {
  return BIN_GROUPS
    .map(([kind, heading]) => ({ kind, heading, items: entries.filter((e) => e.kind === kind) }))
    .filter((g) => g.items.length > 0);
}

export function itemsCount(n: number): string {
  return n === 1 ? "1 item" : `${n} items`;
}
