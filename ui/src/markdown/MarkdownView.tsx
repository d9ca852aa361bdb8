// Rendered Markdown on screen: notes with wiki links and task boxes, and the
// agents' instruction files, read-only.
import { type MouseEvent, useEffect, useLayoutEffect, useMemo, useRef } from "react";
import { api } from "../shell/api";
import { useStore } from "../store/store";
import { followWikiLink } from "./follow";
import { kindGlyph } from "./kindGlyphs";
import { agentLinkOpens, renderAgentMarkdown, renderNoteMarkdown } from "./render";
import { toggleTask } from "./tasks";
import { resolveWikiLink } from "./wikiLinks";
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

export function MarkdownView({ source, onToggle, className }: MarkdownViewProps) {
  const items = useStore((s) => s.items);
  const html = useMemo(() => renderNoteMarkdown(source, (ref) => resolveWikiLink(items, ref)), [source, items]);
  const ref = useRef<HTMLDivElement>(null);

  useEffect(() => {
    ref.current?.querySelectorAll<HTMLElement>(".wl-icon").forEach((span) => {
      span.innerHTML = kindGlyph(span.dataset.kind ?? "missing");
    });
  }, [html]);

  // Named before the first paint, so a task box is never announced as a bare "checkbox".
  useLayoutEffect(() => {
    ref.current?.querySelectorAll<HTMLInputElement>("input[type=checkbox]").forEach((box) => {
      const name = taskText(box);
      if (name) box.setAttribute("aria-label", name);
    });
  }, [html]);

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
    <div
      ref={ref}
      className={`prose${className ? ` ${className}` : ""}`}
      onClick={onClick}
      dangerouslySetInnerHTML={{ __html: html }}
    />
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
