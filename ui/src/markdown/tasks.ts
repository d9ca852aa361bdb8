// Task boxes in Markdown: "- [ ] to do", "1. [x] done".
// The boxes are the ones the note renderer draws: both read the same lexer's
// tokens, so the count, the drawing and the toggle never disagree (an empty
// "- [ ] " is text, a box in a quote is a box, a box in code is code).
import type { Token, Tokens } from "marked";
import { noteMarked } from "./render";

interface TaskBox {
  /** Offset of the character inside the brackets; -1 when not found. */
  at: number;
  done: boolean;
}

// Outer list markers and quote marks may share the box's line: "> 1. - [ ] x".
const BOX_ON_LINE = /^(?:[ \t]*(?:>|[-*+]|\d{1,9}[.)]))*[ \t]*\[[ xX]\]/;

function lineBreaks(text: string): number {
  let n = 0;
  for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) n++;
  return n;
}

// Every block keeps its lines: a quote or a list item only cuts a prefix off
// each, so a token's line is its container's plus the lines before it.
function boxLines(tokens: readonly Token[], line: number, out: { line: number; done: boolean }[]): void {
  for (const token of tokens) {
    if (token.type === "list") {
      let at = line;
      for (const item of (token as Tokens.List).items) {
        if (item.task) out.push({ line: at, done: item.checked === true });
        boxLines(item.tokens.filter((t) => t.type !== "checkbox"), at, out);
        at += lineBreaks(item.raw);
      }
    } else if (token.type === "blockquote") {
      boxLines((token as Tokens.Blockquote).tokens, line, out);
    }
    line += lineBreaks(token.raw);
  }
}

function taskBoxes(source: string): TaskBox[] {
  // The lexer reads "\r\n" and a lone "\r" as one line break each.
  const starts = [0];
  for (const m of source.matchAll(/\r\n|\r|\n/g)) starts.push(m.index + m[0].length);
  const found: { line: number; done: boolean }[] = [];
  boxLines(noteMarked.lexer(source), 0, found);
  return found.map(({ line, done }) => {
    const from = starts[line] ?? source.length;
    const m = BOX_ON_LINE.exec(source.slice(from, starts[line + 1] ?? source.length));
    // A box drawn but not found keeps its number and toggles nothing.
    if (!m) return { at: -1, done };
    const at = from + m[0].length - 2;
    return { at, done: source[at] !== " " };
  });
}

export function countTasks(source: string): { done: number; total: number } {
  const boxes = taskBoxes(source);
  return { done: boxes.filter((b) => b.done).length, total: boxes.length };
}

export function toggleTask(source: string, n: number): string {
  const box = taskBoxes(source)[n];
  if (!box || box.at < 0) return source;
  return `${source.slice(0, box.at)}${box.done ? " " : "x"}${source.slice(box.at + 1)}`;
}
