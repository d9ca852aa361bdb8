// Where the caret of a text area is on screen, by laying its text out in a
// hidden copy with the same box and font.
const COPIED = [
  "boxSizing", "width", "paddingTop", "paddingRight", "paddingBottom", "paddingLeft",
  "borderTopWidth", "borderRightWidth", "borderBottomWidth", "borderLeftWidth",
  "fontFamily", "fontSize", "fontWeight", "fontStyle", "letterSpacing", "lineHeight",
  "textTransform", "wordSpacing", "tabSize", "textIndent",
] as const;

export interface CaretBox {
  left: number;
  top: number;
  bottom: number;
}

export function caretBox(area: HTMLTextAreaElement, position: number): CaretBox {
  const style = getComputedStyle(area);
  const copy = document.createElement("div");
  for (const key of COPIED) copy.style[key] = style[key];
  copy.style.position = "absolute";
  copy.style.visibility = "hidden";
  copy.style.whiteSpace = "pre-wrap";
  copy.style.overflowWrap = "break-word";
  copy.style.top = "0";
  copy.style.left = "-9999px";
  copy.textContent = area.value.slice(0, position);
  const mark = document.createElement("span");
  mark.textContent = area.value.slice(position) || ".";
  copy.append(mark);
  document.body.append(copy);
  const rect = area.getBoundingClientRect();
  // A writer on a zoomed canvas is drawn scaled; its own layout is not.
  const scale = area.offsetWidth > 0 ? rect.width / area.offsetWidth : 1;
  const lineHeight = (parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.4 || 18) * scale;
  const top = rect.top + (mark.offsetTop - area.scrollTop + (parseFloat(style.borderTopWidth) || 0)) * scale;
  const left = rect.left + (mark.offsetLeft - area.scrollLeft + (parseFloat(style.borderLeftWidth) || 0)) * scale;
  copy.remove();
  return { left, top, bottom: top + lineHeight };
}
