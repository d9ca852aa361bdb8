// The one way into the import: bytes and a file name in, candidates out.
import { parse_csv } from "./csv";
import { readJson } from "./json";
import { readKeePass } from "./keepass";
import { mapTable } from "./mapper";
import { readOnePux } from "./onepux";
import { ImportError, type ImportParseResult } from "./types";

export const NOTHING_FOUND = "No logins were found in that file.";
export const EMPTY_FILE = "That file is empty.";
export const SEALED_EXPORT =
  "That's an encrypted export. Export as CSV (or unencrypted JSON for Bitwarden, 1PUX for 1Password) and pick that.";
export const OTHER_ZIP = "That's a zip. Only 1Password's .1pux export is understood zipped; unpack anything else first.";
export const HEADER_ONLY = "That CSV has a header but no entries.";

const SEALED_EXTENSIONS = ["kdbx", "pgp", "gpg", "asc"];

function isZip(bytes: Uint8Array, name: string): boolean {
  const record = bytes.length >= 3 && bytes[0] === 0x50 && bytes[1] === 0x4b && (bytes[2] === 0x03 || bytes[2] === 0x05);
  return record || name.toLowerCase().endsWith(".1pux");
}

function utf16(bytes: Uint8Array, littleEndian: boolean): string {
  const units = new Uint16Array(Math.floor((bytes.length - 2) / 2));
  for (let i = 0; i < units.length; i += 1) {
    const a = bytes[2 + 2 * i];
    const b = bytes[3 + 2 * i];
    units[i] = littleEndian ? a | (b << 8) : (a << 8) | b;
  }
  // Lone surrogates become U+FFFD, as a decoder would make them.
  return new TextDecoder("utf-16le").decode(new Uint8Array(units.buffer));
}

export function decodeText(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return utf16(bytes, true);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return utf16(bytes, false);
  const text = new TextDecoder("utf-8").decode(bytes);
  return text.startsWith("\uFEFF") ? text.slice(1) : text;
}

export function parse_export_bytes(bytes: Uint8Array, name: string): ImportParseResult {
  const result = isZip(bytes, name) ? readOnePux(bytes) : parse_export_text(decodeText(bytes), name);
  if (result.entries.length === 0) throw new ImportError(NOTHING_FOUND);
  return result;
}

/** The text without blank lines at its end; the spaces of its last line may belong to a password. */
function withoutTrailingBlankLines(text: string): string {
  let end = text.length;
  for (let i = text.length - 1; i >= 0; i -= 1) {
    const ch = text[i];
    if (ch === "\n") end = i > 0 && text[i - 1] === "\r" ? i - 1 : i;
    else if (ch !== " " && ch !== "\t" && ch !== "\r") break;
  }
  return text.slice(0, end);
}

export function parse_export_text(input: string, name: string): ImportParseResult {
  const untrimmed = (input.startsWith("\uFEFF") ? input.slice(1) : input).trimStart();
  const text = untrimmed.trimEnd();
  if (text === "") throw new ImportError(EMPTY_FILE);
  const extension = name.toLowerCase().split(".").pop() ?? "";
  if (name.includes(".") && SEALED_EXTENSIONS.includes(extension)) throw new ImportError(SEALED_EXPORT);
  if (text.startsWith("PK")) throw new ImportError(OTHER_ZIP);
  if (text.startsWith("{") || text.startsWith("[")) return readJson(text);
  if (text.startsWith("<")) return readKeePass(text);
  const rows = parse_csv(withoutTrailingBlankLines(untrimmed));
  if (rows.length < 2) throw new ImportError(HEADER_ONLY);
  return mapTable(rows[0], rows.slice(1));
}
