// An agent's instruction file read as a document: its front matter as fields and
// its headings as sections, each keeping offsets into the text as it was given.
import { Lexer, type Token } from "marked";

export interface FrontmatterField {
  label: string;
  value: string;
}

export interface Frontmatter {
  raw: string;
  fields: FrontmatterField[];
  /** Offset just after the closing line. */
  end: number;
}

export interface DocumentSection {
  id: string;
  title: string;
  level: number;
  parentId: string | null;
  raw: string;
  body: string;
  /** Offsets into the full text: the section's start, its body's start, its end. */
  start: number;
  bodyStart: number;
  end: number;
}

export interface InstructionDoc {
  frontmatter: Frontmatter | null;
  sections: DocumentSection[];
}

const LINE = /[^\r\n]*(?:\r\n|\r|\n|$)/g;
const KEY_LINE = /^([A-Za-z_][A-Za-z0-9_.-]*):[ \t]*/;
const BOM = "\uFEFF";

/** The lines of a text, each with its own line end. */
export function splitLines(text: string): string[] {
  const lines: string[] = [];
  LINE.lastIndex = 0;
  for (;;) {
    const at = LINE.lastIndex;
    const m = LINE.exec(text);
    if (!m || m[0] === "") break;
    lines.push(m[0]);
    if (LINE.lastIndex === at) LINE.lastIndex += 1;
  }
  return lines;
}

const bare = (line: string) => line.replace(/(?:\r\n|\r|\n)$/, "").replace(/[ \t]+$/, "");

function readFrontmatter(text: string, lines: string[]): Frontmatter | null {
  if (lines.length < 2) return null;
  const first = lines[0].startsWith(BOM) ? lines[0].slice(1) : lines[0];
  if (bare(first) !== "---") return null;
  let close = -1;
  for (let i = 1; i < lines.length; i++) {
    const b = bare(lines[i]);
    if (b === "---" || b === "...") {
      close = i;
      break;
    }
  }
  if (close < 0) return null;
  const fields: FrontmatterField[] = [];
  for (const line of lines.slice(1, close)) {
    const m = KEY_LINE.exec(line);
    if (m) fields.push({ label: m[1], value: line.slice(m[0].length) });
    else if (fields.length > 0) fields[fields.length - 1].value += line;
    else fields.push({ label: "Additional metadata", value: line });
  }
  const end = lines.slice(0, close + 1).reduce((n, l) => n + l.length, 0);
  return { raw: text.slice(0, end), fields, end };
}

/** Line ends made LF, with the offset in the original text of every offset in the result. */
function normalise(text: string, base: number): { text: string; map: number[] } {
  let out = "";
  const map: number[] = [];
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === "\r") {
      map.push(base + i);
      out += "\n";
      if (text[i + 1] === "\n") i += 1;
    } else {
      map.push(base + i);
      out += c;
    }
  }
  map.push(base + text.length);
  return { text: out, map };
}

interface Heading {
  title: string;
  level: number;
  start: number;
  after: number;
}

// Only headings at the top level start sections: one inside a list or a quote stays part of it,
// so every section's text still renders as the Markdown it was cut from.
function headings(rest: string, base: number): Heading[] {
  const { text, map } = normalise(rest, base);
  const tokens: Token[] = Lexer.lex(text);
  const found: Heading[] = [];
  let cursor = 0;
  for (const token of tokens) {
    const at = text.indexOf(token.raw, cursor);
    if (at < 0) continue;
    cursor = at + token.raw.length;
    if (token.type !== "heading") continue;
    const raw = token.raw.replace(/\n+$/, "\n");
    found.push({
      title: (token as { text: string }).text.trim(),
      level: (token as { depth: number }).depth,
      start: map[at],
      after: map[Math.min(at + raw.length, text.length)],
    });
  }
  return found;
}

export function parseInstructionDocument(text: string): InstructionDoc {
  const lines = splitLines(text);
  const frontmatter = readFrontmatter(text, lines);
  const from = frontmatter?.end ?? 0;
  const found = headings(text.slice(from), from);
  const sections: DocumentSection[] = [];
  const firstStart = found.length > 0 ? found[0].start : text.length;
  if (firstStart > from) {
    const raw = text.slice(from, firstStart);
    if (raw.replace(BOM, "").trim() !== "") {
      sections.push({
        id: "section-0", title: "Introduction", level: 0, parentId: null,
        raw, body: raw, start: from, bodyStart: from, end: firstStart,
      });
    }
  }
  const opened: DocumentSection[] = [];
  found.forEach((h, i) => {
    const end = i + 1 < found.length ? found[i + 1].start : text.length;
    let parent: DocumentSection | null = null;
    for (let j = opened.length - 1; j >= 0; j--) {
      if (opened[j].level < h.level) {
        parent = opened[j];
        break;
      }
    }
    const section: DocumentSection = {
      id: `section-${sections.length}`, title: h.title, level: h.level, parentId: parent?.id ?? null,
      raw: text.slice(h.start, end), body: text.slice(h.after, end), start: h.start, bodyStart: h.after, end,
    };
    sections.push(section);
    opened.push(section);
  });
  return { frontmatter, sections };
}

/** The sections whose text holds the query, ignoring case; "metadata" first when the front matter does. */
export function matchingSections(doc: InstructionDoc, query: string): string[] {
  const q = query.trim().toLowerCase();
  if (q === "") return [];
  const out: string[] = [];
  if (doc.frontmatter && doc.frontmatter.raw.toLowerCase().includes(q)) out.push("metadata");
  for (const s of doc.sections) if (s.raw.toLowerCase().includes(q)) out.push(s.id);
  return out;
}
