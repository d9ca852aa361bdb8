// Duplicates, the chosen set and what the lockbox receives.
import type { ImportEntry } from "../../../wire/records";
import type { Item } from "../../../store/types";
import { urlHost } from "./rules";
import { type ImportCandidate, type ImportKind, KIND_ORDER } from "./types";

export const FOLDER_TAGS_MAX = 3;

export function dupe_key(title: string, username: string, url: string): string {
  const site = (urlHost(url) || title).toLowerCase().trim();
  return `${site}|${username.toLowerCase().trim()}`;
}

const summaryText = (v: unknown) => (typeof v === "string" ? v : "");

/** What makes two entries of one login the same entry: their secrets, exactly. */
export function secretKey(fields: { password?: unknown; totp?: unknown; notes?: unknown }): string {
  return JSON.stringify([summaryText(fields.password), summaryText(fields.totp), summaryText(fields.notes)]);
}

/** The open entries of the lockbox by login key, for the dialog to look at those a file repeats. */
export function lockboxLogins(items: Item[]): Map<string, string[]> {
  const logins = new Map<string, string[]>();
  for (const it of items) {
    if (it.kind !== "secret" || it.locked) continue;
    const key = dupe_key(it.title, summaryText(it.data.username), summaryText(it.data.url));
    logins.set(key, [...(logins.get(key) ?? []), it.id]);
  }
  return logins;
}

/** The lockbox entries whose login some candidate shares: only these need their secrets read. */
export function lockboxIdsToCompare(entries: ImportCandidate[], logins: Map<string, string[]>): string[] {
  const ids = new Set<string>();
  for (const c of entries) for (const id of logins.get(dupe_key(c.title, c.username, c.url)) ?? []) ids.add(id);
  return [...ids];
}

/** Login key → the secret keys the lockbox already holds for it. */
export type KnownSecrets = Map<string, Set<string>>;

export type Duplicate = "lockbox" | "file" | null;

/**
 * For each candidate: the same login with the same secrets already in the lockbox, or earlier in
 * the same file. Another password for the same site and user name is another entry.
 */
export function markDuplicates(entries: ImportCandidate[], known: KnownSecrets): Duplicate[] {
  const seen: KnownSecrets = new Map();
  return entries.map((c) => {
    const login = dupe_key(c.title, c.username, c.url);
    const secret = secretKey(c);
    if (known.get(login)?.has(secret)) return "lockbox";
    const earlier = seen.get(login) ?? new Set<string>();
    if (earlier.has(secret)) return "file";
    seen.set(login, earlier.add(secret));
    return null;
  });
}

export function kindCounts(entries: ImportCandidate[]): [ImportKind, number][] {
  const counts = new Map<ImportKind, number>();
  for (const c of entries) counts.set(c.kind, (counts.get(c.kind) ?? 0) + 1);
  return [...counts];
}

export interface ChoiceOptions {
  kinds: Set<ImportKind>;
  skipDuplicates: boolean;
}

export function chosenCandidates(entries: ImportCandidate[], dupes: Duplicate[], options: ChoiceOptions): ImportCandidate[] {
  return entries.filter((c, i) => options.kinds.has(c.kind) && !(options.skipDuplicates && dupes[i] !== null));
}

export function toImportEntry(c: ImportCandidate, sourceId: string, keepFolders: boolean): ImportEntry {
  const tags = ["imported", sourceId];
  if (keepFolders) tags.push(...c.folders.slice(0, FOLDER_TAGS_MAX));
  if (c.favorite) tags.push("favourite");
  const entry: ImportEntry = {
    title: c.title,
    data: { username: c.username, password: c.password, url: c.url, totp: c.totp, notes: c.notes },
    tags,
  };
  if (c.createdAt !== undefined && Number.isInteger(c.createdAt) && c.createdAt > 0) entry.createdAt = c.createdAt;
  return entry;
}

export const ALL_KINDS = new Set<ImportKind>(KIND_ORDER);
