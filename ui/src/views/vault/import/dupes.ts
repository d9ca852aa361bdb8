// Duplicates, the chosen set and what the lockbox receives.
import type { ImportEntry } from "../../../shell/records";
import type { Item } from "../../../store/types";
import { urlHost } from "./rules";
import { type ImportCandidate, type ImportKind, KIND_ORDER } from "./types";

export const FOLDER_TAGS_MAX = 3;

export function dupe_key(title: string, username: string, url: string): string {
  const site = (urlHost(url) || title).toLowerCase().trim();
  return `${site}|${username.toLowerCase().trim()}`;
}

const summaryText = (v: unknown) => (typeof v === "string" ? v : "");

/** One key per open login of the lockbox, from its title and summary. */
export function lockboxKeys(items: Item[]): Set<string> {
  const keys = new Set<string>();
  for (const it of items) {
    if (it.kind !== "secret" || it.locked) continue;
    keys.add(dupe_key(it.title, summaryText(it.data.username), summaryText(it.data.url)));
  }
  return keys;
}

/** For each candidate: is it already in the lockbox, or earlier in the same file? */
export function markDuplicates(entries: ImportCandidate[], known: Set<string>): boolean[] {
  const seen = new Set(known);
  return entries.map((c) => {
    const key = dupe_key(c.title, c.username, c.url);
    if (seen.has(key)) return true;
    seen.add(key);
    return false;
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

export function chosenCandidates(entries: ImportCandidate[], dupes: boolean[], options: ChoiceOptions): ImportCandidate[] {
  return entries.filter((c, i) => options.kinds.has(c.kind) && !(options.skipDuplicates && dupes[i]));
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
