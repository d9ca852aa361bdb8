// Task boxes in Markdown: "- [ ] to do", "1. [x] done".
// The drawing and the toggle read the note renderer's own tokens, so the two
// never disagree (an empty "- [ ] " is text, a box in a quote is a box, a box
// in code is code); the list's count follows the same block rules in one pass.
import type { Token, Tokens } from "marked";
import { noteMarked, noteParts } from "./render";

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

// Box n of the note, found part by part as the renderer reads it (see noteParts).
function taskBox(source: string, n: number): TaskBox | undefined {
  // The lexer reads "\r\n" and a lone "\r" as one line break each.
  const starts = [0];
  for (const m of source.matchAll(/\r\n|\r|\n/g)) starts.push(m.index + m[0].length);
  let seen = 0;
  let line = 0;
  for (const [from, to] of noteParts(source)) {
    const text = source.slice(from, to);
    const found: { line: number; done: boolean }[] = [];
    boxLines(noteMarked.lexer(text), line, found);
    line += lineBreaks(text.replace(/\r\n?/g, "\n"));
    if (seen + found.length <= n) {
      seen += found.length;
      continue;
    }
    const { line: at, done } = found[n - seen];
    const begin = starts[at] ?? source.length;
    const m = BOX_ON_LINE.exec(source.slice(begin, starts[at + 1] ?? source.length));
    // A box drawn but not found keeps its number and toggles nothing.
    if (!m) return { at: -1, done };
    const box = begin + m[0].length - 2;
    return { at: box, done: source[box] !== " " };
  }
  return undefined;
}

// The lexer's block rules, line by line: the list's counts come from this one
// pass, since the lexer's time in JavaScriptCore grows with the square of a
// note's length. The table test holds it to the drawn boxes.
const QUOTE = /^ {0,3}>[ \t]?/;
const BLANK = /^[ \t]*$/;
const FENCE_OPEN = /^[ \t]*(?:(`{3,})(?=[^`]*$)|(~{3,}))/;
const FENCE_CLOSE = /^[ \t]*(`{3,}|~{3,})[ \t]*$/;
const BREAK = /^ {0,3}(?:(?:-[ \t]*){3,}|(?:_[ \t]*){3,}|(?:\*[ \t]*){3,})$/;
const HEADING = /^ {0,3}(?:#{1,6}(?:[ \t]|$)|(?:=+|-+)[ \t]*$)/;
const HTML_BLOCK = new RegExp(
  "^ {0,3}(?:</?(?:address|article|aside|base|basefont|blockquote|body|caption|center|col|colgroup|dd|details|" +
    "dialog|dir|div|dl|dt|fieldset|figcaption|figure|footer|form|frame|frameset|h[1-6]|head|header|hr|html|" +
    "iframe|legend|li|link|main|menu|menuitem|meta|nav|noframes|ol|optgroup|option|p|param|search|section|" +
    "summary|table|tbody|td|tfoot|th|thead|title|tr|track|ul)(?:[ \t]|/?>|$)|<(?:script|pre|style|textarea)(?:[ \t>]|$)|<!--|<\\?|<![A-Za-z])",
  "i",
);
// A tag alone on its line opens an HTML block too, but cannot interrupt a paragraph.
const HTML_TAG_LINE = /^ {0,3}<\/?[A-Za-z][A-Za-z0-9-]*(?:[ \t][^<>]*)?\/?>[ \t]*$/;
const STARTS_BLOCK = new RegExp(
  `^ {0,3}(?:[-*+]|\\d{1,9}[.)])(?:[ \\t]|$)|^ {0,3}#{1,6}(?:[ \\t]|$)|^ {0,3}(?:\`{3,}|~{3,})|${BREAK.source.slice(1)}|${HTML_BLOCK.source.slice(1)}`,
  "i",
);
const RAW_HTML = /^ {0,3}<(!--|script|pre|style|textarea|\?|!\[CDATA\[|![A-Za-z])/i;
const RAW_HTML_END: Record<string, string> = {
  "!--": "-->", script: "</script>", pre: "</pre>", style: "</style>", textarea: "</textarea>", "?": "?>", "![cdata[": "]]>",
};
const MARKER = /^([ \t]*)([-*+]|(\d{1,9})[.)])(?:[ \t]+|$)/;
const INNER_MARKER = /^(?:(?:[-*+]|\d{1,9}[.)])[ \t]+|>[ \t]?)/;
const TASK = /^\[([ xX])\][ \t]+\S/;

const UNDERLINE = /^ {0,3}(?:=+|-+)[ \t]*$/;

function nextLine(source: string, at: number): string {
  let end = at;
  while (end < source.length && source[end] !== "\n" && source[end] !== "\r") end++;
  return source.slice(at, end);
}

function indentOf(line: string): number {
  let width = 0;
  for (const ch of line) {
    if (ch === " ") width++;
    else if (ch === "\t") width += 4 - (width % 4);
    else break;
  }
  return width;
}

export function countTasks(source: string): { done: number; total: number } {
  let done = 0;
  let total = 0;
  let fence: { mark: string; size: number } | null = null;
  let html = false;
  let rawEnd: string | null = null;
  let inList = false;
  let listDepth = 0;
  let quoteBefore = 0;
  let blankBefore = true;
  let paragraphBefore = false;
  let codeBefore = false;
  // The line before was text a tag line cannot break into (a paragraph or an item's).
  let textBefore = false;
  let at = 0;
  while (at <= source.length) {
    let end = at;
    while (end < source.length && source[end] !== "\n" && source[end] !== "\r") end++;
    let line = source.slice(at, end);
    at = end + (source[end] === "\r" && source[end + 1] === "\n" ? 2 : 1);
    let depth = 0;
    for (let q = QUOTE.exec(line); q; q = QUOTE.exec(line)) {
      line = line.slice(q[0].length);
      depth++;
    }

    if (rawEnd !== null) {
      // A comment or a script, pre, style or textarea block runs to its closing mark, blank lines and all.
      if (line.toLowerCase().includes(rawEnd)) rawEnd = null;
      continue;
    }
    if (fence) {
      const close = FENCE_CLOSE.exec(line);
      if (close && close[1][0] === fence.mark && close[1].length >= fence.size) fence = null;
      continue;
    }
    if (BLANK.test(line)) {
      html = false;
      blankBefore = true;
      paragraphBefore = false;
      textBefore = false;
      quoteBefore = 0;
      continue;
    }
    const afterBlank = blankBefore;
    // A line of text right after a quoted one carries on the quote, unless it starts a block.
    if (depth < quoteBefore && !afterBlank && !STARTS_BLOCK.test(line)) depth = quoteBefore;
    if (depth !== quoteBefore) paragraphBefore = false;
    quoteBefore = depth;
    // A list lives inside one quote: a line of another depth ends it.
    if (depth !== listDepth) inList = false;
    blankBefore = false;
    if (html) continue;
    const indent = indentOf(line);
    const textBeforeThis: boolean = textBefore;
    textBefore = false;
    if (!inList && indent >= 4) {
      textBefore = textBeforeThis && !afterBlank;
      // Code after a blank line, else more of the paragraph.
      codeBefore = afterBlank || codeBefore;
      continue;
    }
    codeBefore = false;
    const marker = MARKER.exec(line);
    const body = marker ? line.slice(marker[0].length) : line.trimStart();
    let inner = body;
    for (let m = INNER_MARKER.exec(inner); m; m = INNER_MARKER.exec(inner)) inner = inner.slice(m[0].length);
    const open = FENCE_OPEN.exec(marker ? inner : line);
    if (open && (inList || marker || indent < 4)) {
      fence = open[1] ? { mark: "`", size: open[1].length } : { mark: "~", size: open[2].length };
      if (marker) inList = true;
      else if (indent < 2) inList = false;
      paragraphBefore = false;
      continue;
    }
    if (HTML_BLOCK.test(line) || (!textBeforeThis && HTML_TAG_LINE.test(line))) {
      const raw = RAW_HTML.exec(line);
      const close = raw ? (RAW_HTML_END[raw[1].toLowerCase()] ?? ">") : null;
      if (close !== null && !line.toLowerCase().includes(close, raw!.index + raw![0].length)) rawEnd = close;
      else html = close === null;
      if (indent < 2) inList = false;
      paragraphBefore = false;
      continue;
    }
    if (BREAK.test(line) || (!marker && HEADING.test(line))) {
      paragraphBefore = false;
      if (indent < 2) inList = false;
      continue;
    }
    if (!marker) {
      // A line of text after a blank ends a list unless it is indented under the item.
      if (afterBlank && indent < 2) inList = false;
      paragraphBefore = true;
      textBefore = true;
      continue;
    }
    // Only a bullet, or an ordered item numbered 1, with text, breaks into a paragraph.
    const startsList = !paragraphBefore || inList || ((marker[3] === undefined || Number(marker[3]) === 1) && body.trim() !== "");
    // The lexer still starts the list when an underline follows, since it reads no heading there.
    if (!startsList && !UNDERLINE.test(nextLine(source, at))) continue;
    inList = true;
    listDepth = depth;
    paragraphBefore = false;
    textBefore = inner.trim() !== "";
    const task = TASK.exec(inner);
    if (task) {
      total++;
      if (task[1] !== " ") done++;
    }
  }
  return { done, total };
}

export function toggleTask(source: string, n: number): string {
  const box = taskBox(source, n);
  if (!box || box.at < 0) return source;
  return `${source.slice(0, box.at)}${box.done ? " " : "x"}${source.slice(box.at + 1)}`;
}
