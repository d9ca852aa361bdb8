// What the readers of other managers' exports produce, and what the lockbox receives.

export type ImportKind = "login" | "note" | "card" | "identity" | "other";

export interface ImportCandidate {
  title: string;
  username: string;
  password: string;
  url: string;
  totp: string;
  notes: string;
  folders: string[];
  kind: ImportKind;
  favorite: boolean;
  createdAt?: number;
}

export interface ImportParseResult {
  source: string;
  sourceId: string;
  entries: ImportCandidate[];
  skipped: number;
  warnings: string[];
}

/** Readers fail with one of these sentences; the dialog shows it as it stands. */
export class ImportError extends Error {}

export const KIND_ORDER: ImportKind[] = ["login", "note", "card", "identity", "other"];

export const KIND_LABELS: Record<ImportKind, string> = {
  login: "Logins",
  note: "Secure notes",
  card: "Cards",
  identity: "Identities",
  other: "Other",
};
