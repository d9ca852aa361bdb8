// Rendered Markdown on screen: notes with wiki links and task boxes, and the
// agents' instruction files, read-only.
import { type MouseEvent, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { api } from "../bridge/api";
import { useStore } from "../store/store";
import { followWikiLink } from "./follow";
import { kindGlyph } from "./kindGlyphs";
import { agentLinkOpens, countBoxes, noteParts, renderAgentMarkdown, renderNoteMarkdown } from "./render";
import { toggleTask } from "./tasks";
import { resolveWikiLink, type WikiLinkRef } from "./wikiLinks";
import "./markdown.css";

function openAddress(href: string): void {
  void useStore.getState().runWithToast(() => api.openUrl(href));
}

/** A task box's name: its item's own text, without the lists nested under it. */
export function taskText(box: Element): string {
  const item = box.closest("li");
  if (!item) return "";
  let text = "";
  for (const node of item.childNodes) {
    if (node instanceof HTMLElement && (node.tagName === "UL" || node.tagName === "OL")) break;
    text += node.textContent ?? "";
  }
  return text.replace(/\s+/g, " ").trim();
}

export interface MarkdownViewProps {
  source: string;
  onToggle?: (next: string) => void;
  className?: string;
}

// A long note shows its first part at once and the rest a few a frame after, so opening it
// waits for no more than a screen of it.
const FIRST_PARTS = 1;
const FRAME_BUDGET_MS = 8;

interface RenderedPart {
  text: string;
  firstBox: number;
  items: unknown;
  html: string;
  boxes: number;
}

/** One part's HTML, its link icons drawn and its boxes named before the first paint. */
function Part({ html }: { html: string }) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.querySelectorAll<HTMLInputElement>("input[type=checkbox]").forEach((box) => {
      // Named before the first paint, so a task box is never announced as a bare "checkbox".
      const name = taskText(box);
      if (name) box.setAttribute("aria-label", name);
    });
    el.querySelectorAll<HTMLElement>(".wl-icon").forEach((span) => {
      span.innerHTML = kindGlyph(span.dataset.kind ?? "missing");
    });
  }, [html]);
  return <div ref={ref} className="prose-part" dangerouslySetInnerHTML={{ __html: html }} />;
}

export function MarkdownView({ source, onToggle, className }: MarkdownViewProps) {
  const items = useStore((s) => s.items);
  const parts = useMemo(() => noteParts(source), [source]);
  const [upTo, setUpTo] = useState(FIRST_PARTS);
  const shown = Math.min(upTo, parts.length);
  const rendered = useRef<RenderedPart[]>([]);
  // Parts 0 to count - 1 rendered for this text and list, each numbering its boxes on from the last.
  const renderUpTo = (count: number, until = Infinity): number => {
    const resolve = (ref: WikiLinkRef) => resolveWikiLink(items, ref);
    let firstBox = 0;
    let i = 0;
    for (; i < count; i++) {
      const text = source.slice(parts[i][0], parts[i][1]);
      let part = rendered.current[i];
      if (!part || part.text !== text || part.firstBox !== firstBox || part.items !== items) {
        if (performance.now() > until) break;
        const html = renderNoteMarkdown(text, resolve, firstBox);
        part = { text, firstBox, items, html, boxes: countBoxes(html) };
        rendered.current[i] = part;
      }
      firstBox += part.boxes;
    }
    return i;
  };
  const htmls = useMemo(() => {
    renderUpTo(shown);
    rendered.current.length = Math.min(rendered.current.length, parts.length);
    return rendered.current.slice(0, shown).map((p) => p.html);
    // renderUpTo reads only these.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [source, parts, shown, items]);
  const later = useRef(renderUpTo);
  later.current = renderUpTo;

  // The rest follows once the frame with the first parts is painted, as many a frame as fit.
  useEffect(() => {
    if (shown >= parts.length) return;
    let timer = 0;
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => {
        const done = later.current(parts.length, performance.now() + FRAME_BUDGET_MS);
        setUpTo(Math.max(shown + 1, done));
      }, 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    };
  }, [shown, parts.length]);

  const onClick = (e: MouseEvent<HTMLDivElement>) => {
    const target = e.target as HTMLElement;
    const box = target.closest<HTMLInputElement>("input[data-task]");
    if (box) {
      if (!onToggle) {
        e.preventDefault();
        return;
      }
      onToggle(toggleTask(source, Number(box.dataset.task)));
      return;
    }
    const link = target.closest<HTMLAnchorElement>("a");
    if (!link) return;
    e.preventDefault();
    const wiki = link.getAttribute("data-wiki");
    if (wiki !== null) void followWikiLink(wiki);
    else if (link.getAttribute("href")) openAddress(link.getAttribute("href")!);
  };

  return (
    <div className={`prose${className ? ` ${className}` : ""}`} onClick={onClick}>
      {htmls.map((html, i) => <Part key={i} html={html} />)}
    </div>
  );
}

// `mark` names a performance mark made at each render, so a benchmark can count them.
export function AgentMarkdownView({ source, query, className, mark }: { source: string; query?: string; className?: string; mark?: string }) {
  const html = useMemo(() => {
    if (mark) performance.mark?.(mark);
    return renderAgentMarkdown(source, query);
  }, [source, query, mark]);
  const onClick = (e: MouseEvent<HTMLDivElement>) => {
    const link = (e.target as HTMLElement).closest<HTMLAnchorElement>("a");
    if (!link) return;
    e.preventDefault();
    const href = link.getAttribute("href") ?? "";
    if (agentLinkOpens(href)) openAddress(href);
  };
  return (
    <div
      className={`prose agent-prose${className ? ` ${className}` : ""}`}
      onClick={onClick}
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
}
