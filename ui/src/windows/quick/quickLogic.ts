// The quick-access window's pure rules: which logins, in which order, and how
// a typed text is tried against the app lock.
import type { Item } from "../../store/types";
import { urlHost } from "../../views/vault/import/rules";
import { matchScore } from "../../markdown/matchScore";
import { summaryOf } from "../../views/vault/logins";

export const QUICK_ROWS = 60;
export const MASTER_MIN = 8;
export const PIN_MAX = 12;

export type QuickState = "loading" | "ready" | "app-locked" | "no-vault" | "vault-locked";

export function quickLogins(items: Item[]): Item[] {
  return items
    .filter((it) => it.kind === "secret" && !it.locked && !it.archived)
    .sort((a, b) => b.updatedAt - a.updatedAt);
}

export function quickRows(logins: Item[], query: string): Item[] {
  if (query.trim() === "") return logins.slice(0, QUICK_ROWS);
  return logins
    .map((it) => {
      const s = summaryOf(it);
      return { it, score: matchScore(query, [it.title, s.username, urlHost(s.url), ...it.tags].join(" ")) };
    })
    .filter((x) => x.score >= 0)
    .sort((a, b) => b.score - a.score)
    .slice(0, QUICK_ROWS)
    .map((x) => x.it);
}

/**
 * The unlocks to try, in order. Every failed PIN counts against the PIN, so a
 * text that cannot be a master password is tried as the PIN only, and one that
 * could be either goes to the master password first. A text long enough for a
 * master password is tried as the PIN only when it is all digits: a mistyped
 * master password must not wear the PIN down (a PIN of 8 or more characters
 * with letters opens the main window's lock screen instead).
 */
export function unlockPlan(text: string, pinSet: boolean): ("pin" | "password")[] {
  if (!pinSet) return ["password"];
  const length = [...text].length;
  if (length < MASTER_MIN) return ["pin"];
  if (length <= PIN_MAX && /^[0-9]+$/.test(text)) return ["password", "pin"];
  return ["password"];
}

export function rowLine(item: Item): string {
  const s = summaryOf(item);
  return [s.username, urlHost(s.url)].filter((v) => v !== "").join(" · ") || "—";
}

export function flashMs(withCode: boolean): number {
  return withCode ? 1400 : 650;
}
