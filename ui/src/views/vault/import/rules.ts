// Rules every reader shares: hosts, titles, folders, dates and note blocks.
import type { ImportCandidate, ImportKind } from "./types";

export const TITLE_MAX = 300;
export const FALLBACK_TITLE = "Imported login";

export function urlHost(address: string): string {
  const text = address.trim();
  if (text === "") return "";
  try {
    const host = new URL(text.includes("://") ? text : `https://${text}`).hostname;
    return host.replace(/^www\./i, "");
  } catch {
    return "";
  }
}

export function titleRule(title: string, url: string, username: string): string {
  const chosen = title.trim() || urlHost(url) || username.trim() || FALLBACK_TITLE;
  return [...chosen].slice(0, TITLE_MAX).join("");
}

const NOT_FOLDERS = new Set([
  "root", "passwords", "database", "no folder", "none", "personal", "default", "everything",
]);

/** Splits a folder cell into folder names; KeePass paths use "/" only. */
export function folderRule(cell: string, keepass: boolean): string[] {
  const parts = keepass ? cell.split("/") : cell.includes("\\") ? cell.split("\\") : cell.split(/[,;|]/);
  return parts.map((p) => p.trim()).filter((p) => p !== "" && !NOT_FOLDERS.has(p.toLowerCase()));
}

/**
 * Unix milliseconds, or undefined. The lockbox takes only a whole positive
 * number, so anything else is left out rather than sent.
 */
export function dateRule(value: unknown): number | undefined {
  const text = typeof value === "number" ? String(value) : typeof value === "string" ? value.trim() : "";
  if (text === "") return undefined;
  let ms: number;
  if (/^\d{10,13}$/.test(text)) {
    const n = Number(text);
    ms = n < 1_000_000_000_000 ? n * 1000 : n;
  } else {
    ms = Date.parse(text);
  }
  return wholeMs(ms);
}

export function wholeMs(ms: number): number | undefined {
  if (!Number.isFinite(ms)) return undefined;
  const whole = Math.round(ms);
  return whole >= 1 ? whole : undefined;
}

/** Joins the non-blank parts with a blank line. */
export function joinBlocks(parts: string[]): string {
  return parts.filter((p) => p.trim() !== "").join("\n\n");
}

export function isEmptyCandidate(c: Pick<ImportCandidate, "password" | "notes" | "username" | "totp">): boolean {
  return c.password === "" && c.notes === "" && c.username === "" && c.totp === "";
}

export function candidate(fields: Partial<ImportCandidate> & { kind: ImportKind }): ImportCandidate {
  const c: ImportCandidate = {
    title: "", username: "", password: "", url: "", totp: "", notes: "", folders: [], favorite: false, ...fields,
  };
  if (c.createdAt === undefined) delete c.createdAt;
  return c;
}
