// Short texts: cuts, ticket numbers, first lines and slugs. Cuts count characters (code points),
// never UTF-16 units: half an emoji is no text, and a title holding one isn't valid JSON.

/** The number of characters (code points) of a text. */
export function charCount(text: string): number {
  let n = 0;
  for (const _ of text) n += 1;
  return n;
}

// Marks that belong to the character before them: a cut never leaves one hanging at its end.
const JOINER_END = /[\u200d\ufe0e\ufe0f]+$/u;

/** The first `max` characters of a text, never ending inside a character. */
export function cutChars(text: string, max: number): string {
  if (text.length <= max) return text;
  let out = "";
  let n = 0;
  for (const ch of text) {
    if (n === max) break;
    out += ch;
    n += 1;
  }
  return out.replace(JOINER_END, "");
}

const isLowHalf = (text: string, i: number) => {
  const c = text.charCodeAt(i);
  return c >= 0xdc00 && c <= 0xdfff;
};

/** `text.slice(start, end)` narrowed so that neither end falls inside a character. */
export function sliceChars(text: string, start: number, end = text.length): string {
  let a = Math.max(0, start);
  let b = Math.min(text.length, end);
  if (a > 0 && a < text.length && isLowHalf(text, a)) a += 1;
  if (b > 0 && b < text.length && isLowHalf(text, b)) b -= 1;
  return a < b ? text.slice(a, b) : "";
}

/** The text, or its first `max - 1` characters and "…" when it is longer than `max`. */
export function ellipsis(text: string, max: number): string {
  return charCount(text) > max ? `${cutChars(text, max - 1)}…` : text;
}

export function middleCut(text: string, max = 48): string {
  if (text.length <= max) return text;
  const chars = [...text];
  if (chars.length <= max) return text;
  const k = max - 1;
  const head = Math.ceil(k * 0.45);
  const tail = k - head;
  return `${chars.slice(0, head).join("")}…${tail > 0 ? chars.slice(-tail).join("") : ""}`;
}

export function ticketNumber(id: string): string {
  return `#${id.replace(/-/g, "").slice(0, 4).toUpperCase()}`;
}

export function firstLine(markdown: string, max = 120): string {
  // Line by line up to the first that counts: a long note is never split whole.
  let line: string | undefined;
  for (let at = 0; at <= markdown.length && line === undefined; ) {
    let end = markdown.indexOf("\n", at);
    if (end < 0) end = markdown.length;
    const l = markdown.slice(at, end).trim();
    if (l !== "" && !l.startsWith("```")) line = l;
    at = end + 1;
  }
  if (line === undefined) return "";
  const plain = line
    .replace(/^#+\s*/, "")
    .replace(/^[-*+]\s+(?:\[[ xX]\]\s*)?/, "")
    .replace(/\[\[([^\]|]*)(?:\|[^\]]*)?\]\]/g, "$1")
    .replace(/\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/[*_`>#]/g, "")
    .trim();
  return ellipsis(plain, max);
}

export function slug(text: string): string {
  return text
    .toLowerCase()
    .trim()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, 48);
}
