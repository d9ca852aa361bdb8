// The lockbox list's pure rules: which logins show, in which order, with which marks.
import type { HealthEntry, TotpCheck } from "../../wire/records";
import type { Item } from "../../store/types";
import { matchScore } from "../../markdown/matchScore";
import { urlHost } from "./import/rules";

export type HealthChip = "all" | "weak" | "reused" | "old";

export interface Marks {
  weak: boolean;
  reused: boolean;
  old: boolean;
}

export interface LoginSummary {
  username: string;
  url: string;
  hasPassword: boolean;
  hasTotp: boolean;
  hasNotes: boolean;
}

export function summaryOf(item: Item): LoginSummary {
  const d = item.data ?? {};
  const text = (v: unknown) => (typeof v === "string" ? v : "");
  return {
    username: text(d.username),
    url: text(d.url),
    hasPassword: d.hasPassword === true,
    hasTotp: d.hasTotp === true,
    hasNotes: d.hasNotes === true,
  };
}

export const isLogin = (it: Item) => it.kind === "secret" && !it.locked;

export function marksOf(h: HealthEntry | undefined): Marks | null {
  if (!h) return null;
  return { weak: h.score !== null && h.score <= 1, reused: h.reused > 0, old: h.ageDays > 365 };
}

export function chipCounts(logins: Item[], health: Map<string, HealthEntry>): Record<Exclude<HealthChip, "all">, number> {
  const counts = { weak: 0, reused: 0, old: 0 };
  for (const it of logins) {
    const m = marksOf(health.get(it.id));
    if (!m) continue;
    if (m.weak) counts.weak += 1;
    if (m.reused) counts.reused += 1;
    if (m.old) counts.old += 1;
  }
  return counts;
}

export function filterLogins(logins: Item[], health: Map<string, HealthEntry>, chip: HealthChip, search: string): Item[] {
  const passing = logins.filter((it) => {
    if (chip === "all") return true;
    const m = marksOf(health.get(it.id));
    return m !== null && m[chip];
  });
  if (search.trim() === "") {
    return [...passing].sort((a, b) => (a.title || "").localeCompare(b.title || ""));
  }
  const scored = passing.map((it) => {
    const s = summaryOf(it);
    return { it, score: matchScore(search, [it.title, s.username, s.url, ...it.tags].join(" ")) };
  });
  return scored.filter((x) => x.score >= 0).sort((a, b) => b.score - a.score).map((x) => x.it);
}

export function monogram(title: string): string {
  const first = [...title.trim()][0];
  return first ? first.toUpperCase() : "?";
}

export function secondLine(s: LoginSummary): string {
  return s.username || urlHost(s.url) || "—";
}

/** The dot of a row: reused wins over weak; none without a health record. */
export function dotTitle(m: Marks | null): string | null {
  if (!m) return null;
  if (m.reused) return "Reused password";
  if (m.weak) return "Weak password";
  return null;
}

export interface HealthNote {
  text: string;
  tone: "bad" | "warn";
}

export function healthNotes(h: HealthEntry | undefined): HealthNote[] {
  if (!h) return [];
  const notes: HealthNote[] = [];
  if (h.score === 0) notes.push({ text: "Very weak password", tone: "bad" });
  if (h.score === 1) notes.push({ text: "Weak password", tone: "bad" });
  if (h.reused > 0) notes.push({ text: `Same password as ${h.reused} other login${h.reused > 1 ? "s" : ""}`, tone: "warn" });
  if (h.ageDays > 365) {
    const years = Math.floor(h.ageDays / 365);
    notes.push({ text: `Not changed for ${years} year${h.ageDays >= 730 ? "s" : ""}`, tone: "warn" });
  }
  return notes;
}

/** "123456" → "123 456"; the first half takes the odd digit. */
export function splitCode(code: string): string {
  const half = Math.ceil(code.length / 2);
  return `${code.slice(0, half)} ${code.slice(half)}`;
}

export function ringFraction(secondsLeft: number, period: number | null | undefined): number {
  const p = period && period > 0 ? period : 30;
  return Math.min(1, Math.max(0, secondsLeft / p));
}

export const NOT_A_SECRET = "That doesn't look like a one-time code secret. Paste the otpauth:// link or the base32 key.";

export function totpCheckText(check: TotpCheck): string {
  if (!check.ok) return NOT_A_SECRET;
  const who = [check.issuer, check.account].filter((v): v is string => !!v).join(" · ") || "Secret key accepted";
  const digits = check.digits ?? 6;
  const period = check.period ?? 30;
  return digits !== 6 || period !== 30 ? `${who} · ${digits} digits every ${period}s` : who;
}

export function copiedText(label: string, seconds: number): string {
  return seconds > 0 ? `${label} copied · clears in ${seconds}s` : `${label} copied`;
}
