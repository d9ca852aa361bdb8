// Look codes: a look as one line of text that travels between computers.
// No file path travels, and the receiver keeps its own name and custom CSS.
import type { Appearance } from "./appearance";
import { normalizeAppearance } from "./normalize";

const PREFIX = "vesk-look:";
// Far above any real look; a pasted novel is refused before it is decoded.
const MAX_CODE = 64 * 1024;

export const LOOK_CODE_ERROR = "That doesn't look like a look code. They start with vesk-look:";

function toBase64(bytes: Uint8Array): string {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

export function encodeLook(appearance: Appearance): string {
  const { name: _name, customCss: _css, ...rest } = appearance;
  const record = { ...rest, background: { ...rest.background, image: null } };
  return PREFIX + toBase64(new TextEncoder().encode(JSON.stringify(record)));
}

export function decodeLook(text: string, current: Appearance): Appearance | null {
  if (typeof text !== "string" || text.length > MAX_CODE) return null;
  const code = text.trim();
  if (!code.startsWith(PREFIX)) return null;
  const body = code.slice(PREFIX.length);
  if (!/^[A-Za-z0-9+/=]+$/.test(body)) return null;
  try {
    const binary = atob(body);
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const record: unknown = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
    if (typeof record !== "object" || record === null || Array.isArray(record)) return null;
    const decoded = normalizeAppearance({ ...record, name: current.name, customCss: current.customCss });
    decoded.background.image = null;
    return decoded;
  } catch {
    return null;
  }
}
