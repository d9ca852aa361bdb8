// The drawers' rules that need no screen: when a file may be edited, what a
// missing one starts with, and how a transcript's tool entries are gathered.
import { baseName, parentFolder } from "../format/paths";
import type { AgentFile, TranscriptEntry } from "../wire/records";

export const TRANSCRIPT_LIMIT = 600;
// A long transcript goes on screen in slices, one a frame: the first fills the drawer at once, and
// no more, since each answer's Markdown costs milliseconds in the web engine.
export const FIRST_SLICE = 12;
export const SLICE = 24;
// A drawer whose transcript answers within this long shows with its first entries, in one frame:
// without a GPU a frame costs tens of milliseconds, and an empty drawer's frame held the reply's back.
export const TRANSCRIPT_HOLD_MS = 120;

export function fileIsReadOnly(file: Pick<AgentFile, "path" | "readOnly" | "scope">, asked?: boolean): boolean {
  return asked === true || !/\.md$/i.test(file.path) || file.readOnly || file.scope === "plugin" || file.scope === "system";
}

export function isMarkdownPath(path: string): boolean {
  return /\.md$/i.test(path);
}

/** What a file that isn't there yet starts with. */
export function fileTemplate(file: Pick<AgentFile, "name" | "path" | "scope">): string {
  const name = file.name || baseName(file.path);
  if (name.endsWith("CLAUDE.local.md")) {
    return "# Just for me\n\nPersonal notes for Claude in this project. Not meant to be committed.\n";
  }
  if (name.endsWith("CLAUDE.md")) {
    const heading = file.scope === "user" ? "How I like to work" : baseName(parentFolder(file.path));
    return `# ${heading}\n\n## What this is\n\n## Commands\n\n- \n\n## Conventions\n\n- \n`;
  }
  return "";
}

export type TranscriptBlock =
  | { type: "entry"; entry: TranscriptEntry; key: number }
  | { type: "tools"; tools: TranscriptEntry[]; key: number };

/** Runs of tool entries become one block. */
export function gatherTools(entries: TranscriptEntry[]): TranscriptBlock[] {
  const out: TranscriptBlock[] = [];
  entries.forEach((entry, key) => {
    const last = out[out.length - 1];
    if (entry.role === "tool") {
      if (last?.type === "tools") last.tools.push(entry);
      else out.push({ type: "tools", tools: [entry], key });
    } else {
      out.push({ type: "entry", entry, key });
    }
  });
  return out;
}

export function providerLabel(provider: string | null | undefined): string {
  if (provider === "agents") return "Shared Agents";
  if (provider === "codex") return "Codex";
  return "Claude";
}

// Low guesses of a block's height in pixels, so the first slice never falls short of the screen.
const BLOCK_FRAME = 40;
const LINE = 20;
const CHARS_PER_LINE = 110;

function textLines(text: string): number {
  let lines = 0;
  for (const line of text.split("\n")) lines += Math.max(1, Math.ceil(line.length / CHARS_PER_LINE));
  return lines;
}

function guessedHeight(block: TranscriptBlock): number {
  if (block.type === "tools") return BLOCK_FRAME / 2 + block.tools.length * (LINE + 14);
  const text = block.entry.text;
  return BLOCK_FRAME + LINE * (block.entry.role === "assistant" ? textLines(text) : Math.ceil(text.length / CHARS_PER_LINE));
}

/** How many of the first blocks fill `height` pixels: at least one, at most FIRST_SLICE. */
export function firstScreen(blocks: TranscriptBlock[], height: number): number {
  let filled = 0;
  let n = 0;
  while (n < blocks.length && n < FIRST_SLICE && filled < height) filled += guessedHeight(blocks[n++]);
  return Math.max(1, n);
}
