// After a pane opens: scroll its asked-for block into place and mark it, or bring the pane's top into view.
import { type RefObject, useEffect } from "react";
import { useSettingsNav } from "./navigation";
import type { PaneId } from "./panes";

/** Where the found block's card sits below the top of the scrolling area, and how long it stays marked. */
export const FOUND_OFFSET = 18;
export const FOUND_MS = 1600;
const TOP_MARGIN = 12;
/** A pane that reads its data first may draw the block a little later: look for it this many frames. */
const BLOCK_FRAMES = 60;

const marks = new Map<Element, number>();
let handled = 0;

function scroller(from: Element): HTMLElement {
  for (let el = from.parentElement; el; el = el.parentElement) {
    const { overflowY } = getComputedStyle(el);
    if ((overflowY === "auto" || overflowY === "scroll")) return el;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

function viewTop(area: HTMLElement): number {
  return area === document.scrollingElement ? 0 : area.getBoundingClientRect().top;
}

function markFound(card: Element) {
  window.clearTimeout(marks.get(card));
  card.classList.add("is-found");
  marks.set(card, window.setTimeout(() => {
    card.classList.remove("is-found");
    marks.delete(card);
  }, FOUND_MS));
}

// The settings page going takes its marks with it.
function clearMarks() {
  for (const [card, timer] of marks) {
    window.clearTimeout(timer);
    card.classList.remove("is-found");
  }
  marks.clear();
}

export function useFoundScroll(shown: PaneId, region: RefObject<HTMLElement | null>) {
  const request = useSettingsNav((s) => s.request);
  useEffect(() => clearMarks, []);
  useEffect(() => {
    if (!request || request.pane !== shown || request.seq <= handled) return;
    let frame = 0;
    let raf = 0;
    const step = () => {
      const root = region.current;
      if (!root || request.seq <= handled && frame === 0) return;
      handled = request.seq;
      if (request.block) {
        const card = document.getElementById(`set-${request.block}`);
        if (!card || !root.contains(card)) {
          if (++frame < BLOCK_FRAMES) raf = requestAnimationFrame(step);
          return;
        }
        const area = scroller(card);
        area.scrollTop += card.getBoundingClientRect().top - viewTop(area) - FOUND_OFFSET;
        markFound(card);
        document.getElementById(`set-${request.block}-title`)?.focus({ preventScroll: true });
        return;
      }
      const area = scroller(root);
      const top = root.getBoundingClientRect().top - viewTop(area);
      if (top < 0) area.scrollTop += top - TOP_MARGIN;
      if (request.focus) document.getElementById("set-sec-title")?.focus({ preventScroll: true });
    };
    raf = requestAnimationFrame(step);
    return () => cancelAnimationFrame(raf);
  }, [request, shown, region]);
}
