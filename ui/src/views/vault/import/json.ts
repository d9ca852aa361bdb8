// JSON exports: Bitwarden's own layout, or any array of row objects.
import { mapTable } from "./mapper";
import { candidate, dateRule, isEmptyCandidate, joinBlocks, titleRule } from "./rules";
import { type ImportCandidate, ImportError, type ImportKind, type ImportParseResult } from "./types";
import { isObj, list, type Obj, str } from "./values";

export const BITWARDEN_SEALED =
  "This Bitwarden export is encrypted. Export again as “.json” (not the encrypted kind) or as CSV.";
export const NOT_AN_EXPORT = "That JSON doesn't look like a password export.";



export function readJson(text: string): ImportParseResult {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    throw new ImportError(error instanceof Error ? error.message : String(error));
  }
  if (isObj(value) && value.encrypted === true) throw new ImportError(BITWARDEN_SEALED);
  if (isObj(value) && Array.isArray(value.items)) return readBitwarden(value);
  const rows = Array.isArray(value) ? value
    : isObj(value) && Array.isArray(value.entries) ? value.entries
    : isObj(value) && Array.isArray(value.logins) ? value.logins
    : [];
  if (rows.length === 0 || !isObj(rows[0])) throw new ImportError(NOT_AN_EXPORT);
  const header: string[] = [];
  const seen = new Set<string>();
  for (const row of rows) {
    if (!isObj(row)) continue;
    for (const key of Object.keys(row)) {
      if (!seen.has(key)) {
        seen.add(key);
        header.push(key);
      }
    }
  }
  const table = rows.map((row) => header.map((key) => {
    const v = isObj(row) ? row[key] : undefined;
    if (v === undefined || v === null) return "";
    return typeof v === "object" ? JSON.stringify(v) : String(v);
  }));
  return { ...mapTable(header, table), source: "JSON", sourceId: "json" };
}

const BITWARDEN_KINDS: Record<number, ImportKind> = { 1: "login", 2: "note", 3: "card", 4: "identity" };

/** "firstName" → "First Name". */
export function keyLabel(key: string): string {
  const spaced = key.replace(/([A-Z])/g, " $1").trim();
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

const lines = (pairs: [string, string][]) =>
  pairs.filter(([, v]) => v !== "").map(([k, v]) => `${k}: ${v}`).join("\n");

function readBitwarden(file: Obj): ImportParseResult {
  const folders = new Map<string, string>();
  for (const f of list(file.folders)) if (isObj(f)) folders.set(str(f.id), str(f.name));
  const entries: ImportCandidate[] = [];
  let skipped = 0;
  for (const item of list(file.items)) {
    if (!isObj(item)) continue;
    const kind = BITWARDEN_KINDS[Number(item.type)] ?? "other";
    const login = isObj(item.login) ? item.login : {};
    const blocks: string[] = [];
    const fields = list(item.fields).filter(isObj);
    if (fields.length > 0) {
      blocks.push(fields.map((f) => `${str(f.name) || "Field"}: ${str(f.value)}`).join("\n"));
    }
    if (isObj(item.card)) {
      const card = item.card;
      const month = str(card.expMonth);
      const year = str(card.expYear);
      blocks.push(lines([
        ["Cardholder", str(card.cardholderName)],
        ["Brand", str(card.brand)],
        ["Number", str(card.number)],
        ["Expires", month || year ? `${month}/${year}` : ""],
        ["Security code", str(card.code)],
      ]));
    }
    if (isObj(item.identity)) {
      blocks.push(lines(Object.entries(item.identity).map(([k, v]) => [keyLabel(k), str(v)])));
    }
    const uris = list(login.uris).map((u) => (isObj(u) ? str(u.uri).trim() : "")).filter((u) => u !== "");
    if (uris.length > 1) blocks.push(["Other addresses:", ...uris.slice(1)].join("\n"));
    const folder = folders.get(str(item.folderId));
    const c = candidate({
      kind,
      username: str(login.username),
      password: str(login.password),
      url: uris[0] ?? "",
      totp: str(login.totp),
      notes: joinBlocks([str(item.notes), ...blocks]),
      folders: folder ? [folder] : [],
      favorite: item.favorite === true,
      createdAt: dateRule(item.creationDate),
    });
    if (isEmptyCandidate(c)) {
      skipped += 1;
      continue;
    }
    c.title = titleRule(str(item.name), c.url, c.username);
    entries.push(c);
  }
  return { source: "Bitwarden (JSON)", sourceId: "bitwarden", entries, skipped, warnings: [] };
}
