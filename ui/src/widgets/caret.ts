// Keeps a text area's caret line in view inside every scrolling ancestor.

const COPIED = [
  "boxSizing", "width", "paddingTop", "paddingRight", "paddingBottom", "paddingLeft",
  "borderTopWidth", "borderRightWidth", "borderBottomWidth", "borderLeftWidth",
  "fontFamily", "fontSize", "fontWeight", "fontStyle", "fontVariant", "letterSpacing",
  "lineHeight", "textTransform", "textIndent", "wordSpacing", "tabSize",
] as const;

/** The caret's offset from the area's top, measured with a hidden copy of the area. */
function caretTop(area: HTMLTextAreaElement): { top: number; height: number } {
  const style = getComputedStyle(area);
  const mirror = document.createElement("div");
  for (const prop of COPIED) mirror.style[prop as never] = style[prop as never];
  mirror.style.position = "absolute";
  mirror.style.visibility = "hidden";
  mirror.style.whiteSpace = "pre-wrap";
  mirror.style.overflowWrap = "break-word";
  mirror.style.top = "0";
  mirror.style.left = "-9999px";
  mirror.textContent = area.value.slice(0, area.selectionEnd);
  const marker = document.createElement("span");
  marker.textContent = "\u200b";
  mirror.appendChild(marker);
  document.body.appendChild(mirror);
  const top = marker.offsetTop;
  const height = marker.offsetHeight || parseFloat(style.lineHeight) || 16;
  mirror.remove();
  return { top, height };
}

export function keepCaretVisible(area: HTMLTextAreaElement): void {
  if (document.activeElement !== area) return;
  const { top, height } = caretTop(area);
  const areaBox = area.getBoundingClientRect();
  let lineTop = areaBox.top + top - area.scrollTop;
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
