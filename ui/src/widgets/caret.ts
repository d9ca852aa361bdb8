// Keeps a text area's caret line in view inside every scrolling ancestor.
import { caretBox } from "./caretBox";

export function keepCaretVisible(area: HTMLTextAreaElement): void {
  if (document.activeElement !== area) return;
  const box0 = caretBox(area, area.selectionEnd);
  let lineTop = box0.top;
  const height = box0.bottom - box0.top;
  for (let p = area.parentElement; p; p = p.parentElement) {
    if (p.scrollHeight <= p.clientHeight) continue;
    const box = p.getBoundingClientRect();
    const margin = Math.min(24, box.height / 4);
    let delta = 0;
    if (lineTop < box.top + margin) delta = lineTop - (box.top + margin);
    else if (lineTop + height > box.bottom - margin) delta = lineTop + height - (box.bottom - margin);
    if (delta === 0) continue;
    const before = p.scrollTop;
    p.scrollTop += delta;
    // An outer ancestor sees the line where this scroll left it.
    lineTop -= p.scrollTop - before;
  }
}
