// Short texts: cuts, ticket numbers, first lines and slugs.

export function middleCut(text: string, max = 48): string {
  if (text.length <= max) return text;
  const k = max - 1;
  const head = Math.ceil(k * 0.45);
  const tail = k - head;
  return `${text.slice(0, head)}…${tail > 0 ? text.slice(-tail) : ""}`;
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
  return plain.length > max ? `${plain.slice(0, max - 1)}…` : plain;
}

export function slug(text: string): string {
  return text
    .toLowerCase()
    .trim()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, 48);
}
