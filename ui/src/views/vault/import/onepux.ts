// 1Password's 1PUX export: a zip whose export.data holds every account's vaults as JSON.
import { unzipSync } from "fflate";
import { candidate, isEmptyCandidate, joinBlocks, titleRule, wholeMs } from "./rules";
import { type ImportCandidate, ImportError, type ImportKind, type ImportParseResult } from "./types";
import { isObj, list, type Obj, str } from "./values";

export const ZIP_UNREADABLE = "That zip file couldn't be opened.";
export const NO_EXPORT_DATA = "That zip has no export.data inside, so it isn't a 1Password export.";
// A real export.data is a few megabytes; this keeps a zip bomb from filling memory.
export const EXPORT_DATA_MAX = 256 * 1024 * 1024;


const KINDS: Record<string, ImportKind> = { "001": "login", "002": "card", "003": "note", "004": "identity", "005": "login" };
const SHARED_VAULTS = new Set(["personal", "private", "shared", "employee"]);
const isExportData = (name: string) => name === "export.data" || name.endsWith("/export.data");

function exportData(bytes: Uint8Array): unknown {
  let files: Record<string, Uint8Array>;
  let oversized = false;
  let taken = false;
  try {
    // Only the first export.data is inflated, and only when the directory's size for it is in
    // bounds: the inflater's output is never larger than that size.
    files = unzipSync(bytes, {
      filter: (f) => {
        if (taken || !isExportData(f.name)) return false;
        taken = true;
        oversized = f.originalSize > EXPORT_DATA_MAX;
        return !oversized;
      },
    });
  } catch {
    throw new ImportError(ZIP_UNREADABLE);
  }
  if (oversized) throw new ImportError(ZIP_UNREADABLE);
  const name = Object.keys(files).find(isExportData);
  if (name === undefined) throw new ImportError(NO_EXPORT_DATA);
  const text = new TextDecoder("utf-8").decode(files[name]);
  try {
    return JSON.parse(text.startsWith("\uFEFF") ? text.slice(1) : text);
  } catch (error) {
    throw new ImportError(error instanceof Error ? error.message : String(error));
  }
}

const pad = (n: number) => String(n).padStart(2, "0");

export function fieldText(value: unknown): string {
  if (!isObj(value)) return "";
  const key = Object.keys(value)[0];
  if (key === undefined) return "";
  const inner = value[key];
  if (key === "email") return isObj(inner) ? str(inner.email_address) : str(inner);
  if (key === "address") {
    if (!isObj(inner)) return "";
    return ["street", "city", "state", "zip", "country"].map((k) => str(inner[k]).trim()).filter((v) => v !== "").join(", ");
  }
  if (key === "date" && typeof inner === "number" && Number.isFinite(inner)) {
    const d = new Date(inner * 1000);
    if (Number.isNaN(d.getTime())) return "";
    return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
  }
  if (key === "monthYear") {
    const text = str(inner);
    return /^\d{6}$/.test(text) ? `${text.slice(4)}/${text.slice(0, 4)}` : text;
  }
  if (inner === null || inner === undefined) return "";
  return typeof inner === "object" ? JSON.stringify(inner) : String(inner);
}

function readItem(item: Obj, vaultName: string): ImportCandidate {
  const details = isObj(item.details) ? item.details : {};
  const overview = isObj(item.overview) ? item.overview : {};
  const loginFields = list(details.loginFields).filter(isObj);
  const designated = (d: string) => str(loginFields.find((f) => f.designation === d)?.value);
  let password = designated("password") || str(details.password);
  let totp = "";
  const blocks: string[] = [];
  for (const section of list(details.sections).filter(isObj)) {
    const lines: string[] = [];
    for (const field of list(section.fields).filter(isObj)) {
      const value = isObj(field.value) ? field.value : {};
      if ("totp" in value) {
        if (totp === "") totp = str(value.totp);
        continue;
      }
      const text = fieldText(value);
      if (text === "") continue;
      const title = str(field.title).trim();
      if (password === "" && "concealed" in value && title.toLowerCase() === "password") {
        password = text;
        continue;
      }
      lines.push(`${title || str(field.id) || "Field"}: ${text}`);
    }
    const heading = str(section.title).trim();
    if (lines.length > 0) blocks.push([...(heading ? [heading] : []), ...lines].join("\n"));
  }
  const urls: string[] = [];
  for (const u of [str(overview.url), ...list(overview.urls).map((x) => (isObj(x) ? str(x.url) : ""))]) {
    const t = u.trim();
    if (t !== "" && !urls.includes(t)) urls.push(t);
  }
  if (urls.length > 1) blocks.push(["Other addresses:", ...urls.slice(1)].join("\n"));
  const folders = list(overview.tags).map((t) => str(t).trim()).filter((t) => t !== "");
  if (vaultName !== "" && !SHARED_VAULTS.has(vaultName.toLowerCase())) folders.push(vaultName);
  if (item.state === "archived") folders.push("archived");
  const c = candidate({
    kind: KINDS[str(item.categoryUuid)] ?? "other",
    username: designated("username"),
    password,
    url: urls[0] ?? "",
    totp,
    notes: joinBlocks([str(details.notesPlain), ...blocks]),
    folders,
    favorite: Number(item.favIndex) > 0,
    createdAt: typeof item.createdAt === "number" ? wholeMs(item.createdAt * 1000) : undefined,
  });
  c.title = titleRule(str(overview.title), c.url, c.username);
  return c;
}

export function readOnePux(bytes: Uint8Array): ImportParseResult {
  const data = exportData(bytes);
  const entries: ImportCandidate[] = [];
  let skipped = 0;
  for (const account of list(isObj(data) ? data.accounts : undefined).filter(isObj)) {
    for (const vault of list(account.vaults).filter(isObj)) {
      const vaultName = str(isObj(vault.attrs) ? vault.attrs.name : "").trim();
      for (const item of list(vault.items).filter(isObj)) {
        if (item.state === "trashed") continue;
        const c = readItem(item, vaultName);
        if (isEmptyCandidate(c)) skipped += 1;
        else entries.push(c);
      }
    }
  }
  return { source: "1Password (1PUX)", sourceId: "1password", entries, skipped, warnings: [] };
}
