// Turns a table (a header row and data rows) into import candidates: CSV
// exports and JSON arrays both come through here.
import { candidate, dateRule, folderRule, isEmptyCandidate, joinBlocks, titleRule } from "./rules";
import type { ImportCandidate, ImportKind, ImportParseResult } from "./types";

export const NO_SECRET_COLUMN = "No password or notes column was found; check that the file has a header row.";

const ALIASES: [string, string[]][] = [
  ["title", ["title", "name", "account", "itemname", "entry", "entryname", "sitename", "site", "service"]],
  ["url", ["loginuri", "url", "website", "weburl", "websiteurl", "uri", "siteurl", "address", "urls", "matchurl", "hostname", "origin"]],
  ["username", ["loginusername", "username", "loginname", "login", "user", "userid", "email", "emailaddress", "username1"]],
  ["password", ["loginpassword", "password", "pwd", "passwd", "pass"]],
  ["totp", ["logintotp", "totp", "otpauth", "otpsecret", "otp", "otpurl", "twofactor", "2fa", "authenticator", "mfa", "onetimepassword"]],
  ["notes", ["notes", "note", "extra", "comments", "comment", "description", "remarks", "memo"]],
  ["folder", ["folder", "group", "grouping", "category", "vault", "collection", "path", "tags", "tag"]],
  ["favorite", ["favorite", "favourite", "fav", "starred"]],
  ["type", ["type", "itemtype", "kind"]],
  ["created", ["timecreated", "createtime", "created", "creationdate", "datecreated", "createdat"]],
  ["fields", ["fields", "customfields", "rffieldsv2"]],
];

type Field = "title" | "url" | "username" | "password" | "totp" | "notes" | "folder" | "favorite" | "type" | "created" | "fields";

const SIGNATURES: [string, string, string[]][] = [
  ["bitwarden", "Bitwarden (CSV)", ["loginuri", "loginusername", "loginpassword"]],
  ["protonpass", "Proton Pass", ["type", "name", "url", "email", "username", "password", "vault"]],
  ["dashlane", "Dashlane", ["username", "username2", "title", "password", "note", "url"]],
  ["lastpass", "LastPass", ["url", "username", "password", "extra", "name", "grouping"]],
  ["firefox", "Firefox", ["url", "username", "password", "httprealm", "formactionorigin"]],
  ["keepassxc", "KeePassXC", ["group", "title", "username", "password", "url", "notes"]],
  ["keepass", "KeePass", ["account", "loginname", "password", "website", "comments"]],
  ["roboform", "RoboForm", ["name", "url", "login", "pwd", "note"]],
  ["nordpass", "NordPass", ["name", "url", "username", "password", "note", "cardholdername"]],
  ["1password", "1Password (CSV)", ["title", "url", "username", "password", "otpauth", "archived"]],
  ["apple", "Apple Passwords", ["title", "url", "username", "password", "notes", "otpauth"]],
  ["1password", "1Password (CSV)", ["title", "username", "password", "otpauth"]],
  ["1password", "1Password (CSV)", ["title", "website", "username", "password"]],
  ["chromium", "Chrome, Edge or Brave", ["name", "url", "username", "password"]],
];

const NORDPASS_CARD = ["cardholdername", "cardnumber", "cvc", "pin", "expirydate"];
const YES = new Set(["1", "true", "yes", "x"]);

export function normalizeHeader(header: string): string {
  return header.toLowerCase().replace(/[^a-z0-9]/g, "");
}

export function detectSource(headers: string[]): { id: string; name: string } {
  const present = new Set(headers.map(normalizeHeader));
  const hit = SIGNATURES.find(([, , needed]) => needed.every((h) => present.has(h)));
  return hit ? { id: hit[0], name: hit[1] } : { id: "csv", name: "CSV" };
}

export function mapColumns(headers: string[]): Partial<Record<Field, number>> {
  const normal = headers.map(normalizeHeader);
  const taken = new Set<number>();
  const map: Partial<Record<Field, number>> = {};
  for (const [field, aliases] of ALIASES) {
    for (const alias of aliases) {
      const at = normal.indexOf(alias);
      if (at >= 0 && !taken.has(at)) {
        map[field as Field] = at;
        taken.add(at);
        break;
      }
    }
  }
  return map;
}

function kindOf(type: string): ImportKind {
  const t = type.toLowerCase();
  if (t.includes("note")) return "note";
  if (t.includes("card") || t.includes("credit")) return "card";
  if (t.includes("identity") || t.includes("address")) return "identity";
  return "login";
}

const LASTPASS_NOTE = /^https?:\/\/sn\/?$/i;

export function mapTable(header: string[], rows: string[][]): ImportParseResult {
  const source = detectSource(header);
  const columns = mapColumns(header);
  const normal = header.map(normalizeHeader);
  const warnings: string[] = [];
  if (columns.password === undefined && columns.notes === undefined) warnings.push(NO_SECRET_COLUMN);
  const keepass = source.id === "keepass" || source.id === "keepassxc";
  const entries: ImportCandidate[] = [];
  let skipped = 0;

  // NordPass puts cards and identities in the same table as logins: whatever column names no
  // field is kept in the notes, so nothing of a card or an identity is lost.
  const mapped = new Set(Object.values(columns));
  const nordpassExtra = source.id === "nordpass"
    ? normal.flatMap((name, at) => (mapped.has(at) || NORDPASS_CARD.includes(name) || name === "" ? [] : [at]))
    : [];

  for (const row of rows) {
    // Passwords and notes stay exactly as exported: their spaces may be part of the secret.
    const exact = (field: Field) => {
      const at = columns[field];
      return at === undefined ? "" : (row[at] ?? "");
    };
    const cell = (field: Field) => exact(field).trim();
    const raw = (name: string) => {
      const at = normal.indexOf(name);
      return at < 0 ? "" : (row[at] ?? "").trim();
    };
    let kind = kindOf(cell("type"));
    let username = cell("username");
    if (source.id === "dashlane") username = username || raw("username2") || raw("username3");
    if (source.id === "protonpass") username = raw("username") || raw("email");
    let url = cell("url");
    if (source.id === "lastpass" && LASTPASS_NOTE.test(url)) {
      kind = "note";
      url = "";
    }
    const password = exact("password");
    const notes = [exact("notes"), exact("fields")];
    if (source.id === "nordpass") {
      const lines = NORDPASS_CARD.flatMap((name) => {
        const value = raw(name);
        return value === "" ? [] : [`${header[normal.indexOf(name)].trim()}: ${value}`];
      });
      if (lines.length > 0) {
        if (password === "") kind = "card";
        notes.push(lines.join("\n"));
      }
      const extra = nordpassExtra.flatMap((at) => {
        const value = (row[at] ?? "").trim();
        return value === "" ? [] : [`${header[at].trim()}: ${value}`];
      });
      if (extra.length > 0) notes.push(extra.join("\n"));
    }
    const c = candidate({
      kind,
      username,
      password,
      url,
      totp: cell("totp"),
      notes: joinBlocks(notes),
      folders: folderRule(cell("folder"), keepass),
      favorite: YES.has(cell("favorite").toLowerCase()),
      createdAt: dateRule(cell("created")),
    });
    if (isEmptyCandidate(c)) {
      skipped += 1;
      continue;
    }
    c.title = titleRule(cell("title"), url, username);
    entries.push(c);
  }
  return { source: source.name, sourceId: source.id, entries, skipped, warnings };
}
