// The page's two Markdown renderers: notes (wiki links, task boxes) and the
// coding agents' instruction files (read-only, raw HTML shown as text).
import DOMPurify from "dompurify";
import { Marked, type Tokens } from "marked";
import type { Item } from "../store/types";
import { displayTitle } from "./itemWords";
import { parseWikiLink, proseRanges, WIKI_INNER_MAX, type WikiLinkRef } from "./wikiLinks";

export type WikiResolver = (ref: WikiLinkRef) => Item | null;

export function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

// marked tries its underlined-heading pattern at the start of every block; JavaScriptCore runs that
// pattern in its slow regex interpreter, a few milliseconds each time, most of a render. Such a
// heading needs an underline line before the first blank line, so without one the block is not one.
const BLANK_LINE = /\n[ \t]*\n/;
const UNDERLINE = /\n {0,3}(?:=+|-+)[ \t]*(?:\n|$)/;

export function mayBeUnderlinedHeading(src: string): boolean {
  const blank = BLANK_LINE.exec(src);
  return UNDERLINE.test(blank ? src.slice(0, blank.index + 1) : src);
}

// false hands the block to marked's own tokenizer; undefined means no heading here.
const quickHeadings = { tokenizer: { lheading: (src: string) => (mayBeUnderlinedHeading(src) ? false : undefined) } };

export const noteMarked = new Marked({ gfm: true, breaks: true, async: false });
noteMarked.use(quickHeadings);
// The renderer's own boxes carry a per-render key, so a checkbox typed as raw
// HTML is never taken for a task box.
let boxKey = "";
noteMarked.use({
  renderer: {
    checkbox(token: Tokens.Checkbox) {
      const n = (token as Tokens.Checkbox & { task?: number }).task;
      return `<input type="checkbox" data-task="${boxKey}-${n}"${token.checked ? " checked" : ""}> `;
    },
  },
});

const LINK = new RegExp(`\\[\\[([^\\]\\r\\n]{1,${WIKI_INNER_MAX}})\\]\\]`, "g");

function wikiAnchor(inner: string, resolve: WikiResolver): string {
  const ref = parseWikiLink(inner);
  const item = ref.title === "" ? null : resolve(ref);
  const kind = item ? item.kind : "missing";
  const text = ref.label ?? (item ? displayTitle(item) : ref.title);
  // A bar would split a table cell around the link; as an entity it reads the same.
  const attr = escapeHtml(inner.trim()).replace(/\|/g, "&#124;");
  return `<a class="wikilink wl-${kind}" data-wiki="${attr}" data-kind="${kind}"><span class="wl-icon" data-kind="${kind}"></span>${escapeHtml(text).replace(/\|/g, "&#124;")}</a>`;
}

/** Wiki links outside code become anchors; code stays as written. */
export function replaceWikiLinks(source: string, resolve: WikiResolver): string {
  if (!source.includes("[[")) return source;
  let out = "";
  let at = 0;
  for (const [from, to] of proseRanges(source)) {
    out += source.slice(at, from);
    out += source.slice(from, to).replace(LINK, (_all, inner: string) => wikiAnchor(inner, resolve));
    at = to;
  }
  return out + source.slice(at);
}

function numberTaskBoxes(html: string, key: string): string {
  return html.replace(/<input\b[^>]*>/gi, (tag) => {
    if (!/\btype="checkbox"/i.test(tag)) return tag;
    const checked = /\schecked(?:=|\s|>|$)/i.test(tag);
    const n = new RegExp(`\\sdata-task="${key}-(\\d+)"`).exec(tag)?.[1];
    if (n === undefined) return `<input type="checkbox" disabled${checked ? " checked" : ""}>`;
    return `<input type="checkbox" data-task="${n}"${checked ? " checked" : ""}>`;
  });
}

const WIKI_ATTRS = ["data-wiki", "data-kind"];
// A note must not draw a screen of ours: no form controls to type a password into, no style
// sheet or style attribute to lay itself over the window, none of the page's own classes or ids
// (an overlay's class lays it over the whole window). Only the task boxes stay as inputs.
const NOTE_FORBID_TAGS = ["form", "button", "select", "option", "optgroup", "datalist", "textarea", "style"];
const TASK_BOX_ATTRS = new Set(["type", "checked", "disabled", "data-task"]);
const NOTE_CLASS = /^(?:wikilink|wl-[a-z]+)$/;
const AGENT_CLASSES = new Set(["agent-literal", "agent-image-reference"]);

type Purifier = ReturnType<typeof DOMPurify>;

/** A `class` keeps only the renderer's own names; one left with none goes. */
function keepOwnClasses(purify: Purifier, own: (name: string) => boolean): void {
  purify.addHook("uponSanitizeAttribute", (_node, data) => {
    if (data.attrName !== "class") return;
    const kept = data.attrValue.split(/\s+/).filter((name) => name !== "" && own(name));
    if (kept.length === 0) data.keepAttr = false;
    else data.attrValue = kept.join(" ");
  });
}

let notePurifier: Purifier | null = null;

function notePurify(): Purifier {
  if (notePurifier) return notePurifier;
  // An instance of its own, so these hooks never touch the agent renderer's sanitising.
  const purify = DOMPurify(window);
  keepOwnClasses(purify, (name) => NOTE_CLASS.test(name));
  purify.addHook("uponSanitizeElement", (node, data) => {
    const input = node as Element;
    if (data.tagName === "input" && input.getAttribute("type")?.toLowerCase() !== "checkbox") input.remove();
  });
  purify.addHook("uponSanitizeAttribute", (node, data) => {
    if (node.nodeName === "INPUT" && !TASK_BOX_ATTRS.has(data.attrName)) data.keepAttr = false;
  });
  notePurifier = purify;
  return purify;
}

// The lexer's time in JavaScriptCore grows with the square of the text it is given, so a long
// note is read in parts of about this many characters, cut where no block can carry across.
export const PART_CHARS = 8192;
// The first part is about a screen of text, since opening the note waits for it.
export const FIRST_PART_CHARS = 2048;
// A reference definition reaches the whole note: a note with one is read in one part.
const DEFINITION = /^ {0,3}\[[^\]\n]+\]:/m;
// After a blank line, a line that is none of these starts a block of its own at the top.
const CARRIES_ON = /^(?:[ \t]|[-*+](?:[ \t]|$)|\d{1,9}[.)](?:[ \t]|$))/;
const FENCE = /^(?:[ \t]*>)*[ \t]*(`{3,}|~{3,})/;
const RAW_OPEN = /^ {0,3}<(!--|script|pre|style|textarea)/i;
const RAW_CLOSE: Record<string, string> = { "!--": "-->", script: "</script>", pre: "</pre>", style: "</style>", textarea: "</textarea>" };

/** The parts of a note that the lexer reads on their own, as [start, end) offsets. */
export function noteParts(source: string): [number, number][] {
  if (source.length <= PART_CHARS * 2 || DEFINITION.test(source)) return [[0, source.length]];
  const out: [number, number][] = [];
  let start = 0;
  let fence: string | null = null;
  let raw: string | null = null;
  let blank = false;
  for (let at = 0; at < source.length; ) {
    let end = source.indexOf("\n", at);
    if (end < 0) end = source.length;
    const line = source.slice(at, end);
    if (fence !== null) {
      const close = FENCE.exec(line);
      if (close && close[1][0] === fence[0] && close[1].length >= fence.length && line.trim().endsWith(close[1])) fence = null;
    } else if (raw !== null) {
      if (line.toLowerCase().includes(raw)) raw = null;
    } else {
      const empty = line.trim() === "";
      if (blank && !empty && at - start >= (out.length === 0 ? FIRST_PART_CHARS : PART_CHARS) && !CARRIES_ON.test(line)) {
        out.push([start, at]);
        start = at;
      }
      const open = FENCE.exec(line);
      const tag = open ? null : RAW_OPEN.exec(line);
      if (open) fence = open[1];
      else if (tag && !line.toLowerCase().includes(RAW_CLOSE[tag[1].toLowerCase()], tag.index + tag[0].length)) {
        raw = RAW_CLOSE[tag[1].toLowerCase()];
      }
      blank = empty;
    }
    at = end + 1;
  }
  out.push([start, source.length]);
  return out;
}

/** The note as HTML; its task boxes are numbered from `firstBox`, so a part of a note counts on from the parts before it. */
export function renderNoteMarkdown(source: string, resolve: WikiResolver, firstBox = 0): string {
  const parts = noteParts(source);
  if (parts.length > 1) {
    let html = "";
    let boxes = firstBox;
    for (const [from, to] of parts) {
      const part = renderNoteMarkdown(source.slice(from, to), resolve, boxes);
      boxes += countBoxes(part);
      html += part;
    }
    return html;
  }
  const markdown = replaceWikiLinks(source, resolve);
  const tokens = noteMarked.lexer(markdown);
  // Numbered in drawing order, the order the task count walks them too.
  let boxes = firstBox;
  noteMarked.walkTokens(tokens, (token) => {
    if (token.type === "checkbox") (token as Tokens.Checkbox & { task?: number }).task = boxes++;
  });
  boxKey = Math.random().toString(36).slice(2);
  const html = noteMarked.parser(tokens);
  // The two link attributes are plain text, never addresses: "login:Bank" must not read as a scheme.
  const clean = notePurify().sanitize(html, {
    ALLOW_DATA_ATTR: false,
    ADD_ATTR: [...WIKI_ATTRS, "data-task"],
    ADD_URI_SAFE_ATTR: WIKI_ATTRS,
    FORBID_TAGS: NOTE_FORBID_TAGS,
    FORBID_ATTR: ["style", "id"],
  });
  return numberTaskBoxes(clean, boxKey);
}

/** How many task boxes a rendered note holds. */
export function countBoxes(html: string): number {
  let n = 0;
  for (let at = html.indexOf(' data-task="'); at >= 0; at = html.indexOf(' data-task="', at + 1)) n++;
  return n;
}

const agentMarked = new Marked({ gfm: true, breaks: true, async: false });
agentMarked.use(quickHeadings);
agentMarked.use({
  renderer: {
    html({ text }: Tokens.HTML | Tokens.Tag) {
      return `<pre class="agent-literal">${escapeHtml(text)}</pre>`;
    },
    image({ href, text }: Tokens.Image) {
      return `<span class="agent-image-reference">${escapeHtml(`Image: ${text} (${href})`)}</span>`;
    },
  },
});

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

function markQuery(html: string, query: string): string {
  const template = document.createElement("template");
  template.innerHTML = html;
  const pattern = new RegExp(escapeRegExp(query), "gi");
  const walker = document.createTreeWalker(template.content, NodeFilter.SHOW_TEXT);
  const texts: Text[] = [];
  for (let n = walker.nextNode(); n; n = walker.nextNode()) texts.push(n as Text);
  for (const node of texts) {
    const value = node.data;
    pattern.lastIndex = 0;
    if (!pattern.test(value)) continue;
    pattern.lastIndex = 0;
    const parts = document.createDocumentFragment();
    let at = 0;
    for (let m = pattern.exec(value); m; m = pattern.exec(value)) {
      if (m[0] === "") break;
      parts.append(value.slice(at, m.index));
      const mark = document.createElement("mark");
      mark.textContent = m[0];
      parts.append(mark);
      at = m.index + m[0].length;
    }
    parts.append(value.slice(at));
    node.replaceWith(parts);
  }
  return template.innerHTML;
}

let agentPurifier: Purifier | null = null;

function agentPurify(): Purifier {
  if (agentPurifier) return agentPurifier;
  const purify = DOMPurify(window);
  // A fenced block's language would otherwise come through as a class of the writer's choice.
  keepOwnClasses(purify, (name) => AGENT_CLASSES.has(name));
  agentPurifier = purify;
  return purify;
}

export function renderAgentMarkdown(source: string, query = ""): string {
  const html = agentMarked.parse(source, { async: false }) as string;
  const clean = agentPurify().sanitize(html, {
    FORBID_TAGS: ["img", "style", "audio", "video", "iframe"],
    FORBID_ATTR: ["style", "id"],
  });
  return query.trim() === "" ? clean : markQuery(clean, query);
}

// An answer with the blocks a transcript's answers hold, rendered a few times while the page is
// idle: the first drawer otherwise pays for the renderer's cold code, several times a warm render.
export const WARM_SAMPLE = [
  "## Step 1: port the queue",
  "The **scheduler** now uses `retry()` with [backoff](https://example.com/notes) and *jitter*.",
  "- one\n- [ ] two\n1. three",
  "| File | Change |\n| --- | --- |\n| `src/queue.ts` | moved |",
  "> Quoted <div>",
  "```ts\nconst wait = 250 * 2 ** attempt;\n```",
  "### Why\n\nDone.",
].join("\n\n");
export const WARM_RENDERS = 12;

/** Renders the sample a bounded number of times while idle; `afterFirst` runs once the first is done. */
export function warmAgentMarkdown(render: (source: string) => unknown = renderAgentMarkdown, afterFirst?: () => void): () => void {
  let left = WARM_RENDERS;
  const idle = (window as { requestIdleCallback?: (f: () => void, o?: { timeout: number }) => number }).requestIdleCallback;
  let cancel = () => {};
  const next = () => {
    if (left-- <= 0) return;
    if (idle) {
      const id = idle(step, { timeout: 3000 });
      cancel = () => (window as { cancelIdleCallback?: (id: number) => void }).cancelIdleCallback?.(id);
    } else {
      const id = window.setTimeout(step, 200);
      cancel = () => window.clearTimeout(id);
    }
  };
  const step = () => {
    render(WARM_SAMPLE);
    if (left === WARM_RENDERS - 1) afterFirst?.();
    next();
  };
  next();
  return () => cancel();
}

/** Agent files open only web and mail addresses. */
export function agentLinkOpens(href: string): boolean {
  return /^(?:https?|mailto):/i.test(href.trim());
}
