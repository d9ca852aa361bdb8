// What a broken layout is, for the narrow-window walk of the program and of the browser preview.
// `snapshotLayout` runs in the page (it is sent as text, so it uses nothing from outside itself);
// `layoutProblems` is pure and judges what it measured.

/** A text made of one character repeated, so the walk can tell a long name from other text. */
export const LONG_MARK = "Ŋ";
export const longName = (kind) => `${kind}${LONG_MARK}`.padEnd(200, LONG_MARK);

// Surfaces whose content is meant to be partly in view: a canvas pans, a strip of tabs scrolls.
export const PANNED = [".canvas-view", ".canvas-board"];
// What may scroll sideways: code, a canvas, a rail of tickets, a strip of tabs, a field's own text.
export const SIDEWAYS = "pre, code, textarea, input, .canvas-view, .w-rail-list, [role=tablist]";

/** Measures the window, the document, every visible text box and every visible control. */
export function snapshotLayout(mark, panned, sideways) {
  const doc = document.documentElement;
  const vw = doc.clientWidth;
  const vh = doc.clientHeight;
  const styles = new Map();
  const style = (el) => {
    let s = styles.get(el);
    if (!s) styles.set(el, (s = getComputedStyle(el)));
    return s;
  };
  const hidden = new Map();
  const isHidden = (el) => {
    if (!el || el === doc) return false;
    if (hidden.has(el)) return hidden.get(el);
    const s = style(el);
    // A closed <details> keeps its content laid out but unpainted.
    const out = s.display === "none" || s.visibility === "hidden" || Number(s.opacity) === 0 || s.contentVisibility === "hidden"
      || (el.parentElement?.tagName === "DETAILS" && !el.parentElement.open && el.tagName !== "SUMMARY") || isHidden(el.parentElement);
    hidden.set(el, out);
    return out;
  };
  const round = (r) => ({ l: Math.round(r.left), t: Math.round(r.top), r: Math.round(r.right), b: Math.round(r.bottom) });
  // The part of the window an element may draw in: every clipping ancestor cut together, and for
  // each axis whether some ancestor scrolls along it (what lies outside is then only scrolled away).
  const clips = new Map();
  const clipOf = (el) => {
    if (!el || el === doc || el === document.body) {
      return { l: 0, t: 0, r: vw, b: vh, sx: doc.scrollWidth > vw + 1, sy: true };
    }
    if (clips.has(el)) return clips.get(el);
    const up = clipOf(el.parentElement);
    const s = style(el);
    let out = up;
    const clipsX = s.overflowX !== "visible";
    const clipsY = s.overflowY !== "visible";
    if (clipsX || clipsY) {
      const r = el.getBoundingClientRect();
      // Sizes are in the element's own pixels, its box in the window's: a CSS zoom tells them apart.
      const k = el.offsetWidth ? r.width / el.offsetWidth : 1;
      const l = r.left + el.clientLeft * k;
      const t = r.top + el.clientTop * k;
      out = {
        l: clipsX ? Math.max(up.l, l) : up.l,
        r: clipsX ? Math.min(up.r, l + el.clientWidth * k) : up.r,
        t: clipsY ? Math.max(up.t, t) : up.t,
        b: clipsY ? Math.min(up.b, t + el.clientHeight * k) : up.b,
        sx: up.sx || (/auto|scroll/.test(s.overflowX) && el.scrollWidth > el.clientWidth + 1),
        sy: up.sy || /auto|scroll/.test(s.overflowY),
      };
    }
    if (s.position === "fixed") out = { ...out, l: 0, t: 0, r: vw, b: vh, sx: false, sy: false };
    clips.set(el, out);
    return out;
  };
  const cut = (a, c) => ({ l: Math.max(a.l, c.l), t: Math.max(a.t, c.t), r: Math.min(a.r, c.r), b: Math.min(a.b, c.b) });
  const who = (el) => {
    const cls = typeof el.className === "string" ? el.className.trim().split(/\s+/).filter(Boolean).slice(0, 2) : [];
    return [el.tagName.toLowerCase(), ...cls].join(".");
  };
  const marked = (text) => text.includes(mark) || text.includes(mark.toLowerCase());
  const label = (el) => {
    const text = (el.getAttribute("aria-label") || el.textContent || el.value || el.placeholder || "").trim();
    return marked(text) ? text.replace(new RegExp(`${mark}+`, "gi"), "…") : text.slice(0, 40);
  };
  // A modal dialog covers the page: only what it shows counts.
  const dialogs = [...document.querySelectorAll("[aria-modal=true]")].filter((d) => !isHidden(d));
  const root = dialogs[dialogs.length - 1] ?? document.body;
  const inPanned = (el) => panned.some((css) => el.closest(css));
  const skip = "select, option, textarea, script, style, noscript, svg, [aria-hidden=true], .w-toast, .sr-only";

  const texts = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const el = node.parentElement;
    if (!el || !node.data.trim() || el.closest(skip) || isHidden(el)) continue;
    range.selectNodeContents(node);
    const clip = clipOf(el);
    const boxes = [];
    for (const r of range.getClientRects()) {
      if (r.width < 1 || r.height < 1) continue;
      const seen = cut(round(r), clip);
      // `h`, the line's whole height: a sliver left at a scroll edge is judged by the line it belongs to.
      if (seen.r - seen.l >= 1 && seen.b - seen.t >= 1) boxes.push({ ...seen, h: Math.round(r.height) });
    }
    if (!boxes.length) continue;
    const entry = { who: `${who(el)} "${label(el).slice(0, 30)}"`, panned: inPanned(el), boxes };
    // A short word with no room of its own breaks letter by letter ("githu / b.co / m"); paths and
    // code (set in a monospace face) may break anywhere.
    const word = node.data.trim();
    if (!marked(word) && !/mono/i.test(style(el).fontFamily) && word.length <= 24 && !/\s/.test(word) && new Set(boxes.map((b) => b.t)).size > 1) entry.broken = word;
    texts.push(entry);
  }

  const sidewaysScrolls = [];
  for (const el of root.querySelectorAll("*")) {
    const s = style(el);
    if (!/auto|scroll/.test(s.overflowX) || el.scrollWidth <= el.clientWidth + 1 || isHidden(el) || el.closest(sideways)) continue;
    sidewaysScrolls.push(`${who(el)} (${el.scrollWidth} px of content in ${el.clientWidth} px)`);
  }

  const controls = [];
  const selector = "button, a[href], input:not([type=hidden]), select, textarea, [role=tab], [role=button], [role=switch], [role=checkbox], [role=img][aria-label]";
  for (const el of root.querySelectorAll(selector)) {
    if (isHidden(el) || el.closest(".sr-only, .w-toast") || inPanned(el)) continue;
    const r = el.getBoundingClientRect();
    // Tiny, or parked above or left of the window until focused (the skip link): not shown.
    if (r.width <= 2 || r.height <= 2 || r.right <= 0 || r.bottom <= 0) continue;
    const clip = clipOf(el.parentElement);
    // A short label wider than its control shows only part of itself ("Writ" for "Write").
    const own = el.tagName === "BUTTON" || el.getAttribute("role") === "tab";
    const text = (el.textContent || "").trim();
    const squeezed = own && !marked(text) && text.length > 0 && el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).overflowX !== "visible";
    controls.push({ who: `${who(el)} "${label(el)}"`, box: round(r), clip: { l: Math.round(clip.l), t: Math.round(clip.t), r: Math.round(clip.r), b: Math.round(clip.b), sx: clip.sx, sy: clip.sy }, squeezed });
  }
  return { vw, vh, docWidth: doc.scrollWidth, bodyWidth: document.body.scrollWidth, texts, controls, sidewaysScrolls };
}

const overlap = (a, b) => ({ w: Math.min(a.r, b.r) - Math.max(a.l, b.l), h: Math.min(a.b, b.b) - Math.max(a.t, b.t) });

/** Sentences naming what is wrong with a snapshot; none when the layout holds. */
export function layoutProblems(snap) {
  const out = [];
  const wide = Math.max(snap.docWidth, snap.bodyWidth);
  if (wide > snap.vw + 1) out.push(`the document is ${wide} px wide in a ${snap.vw} px window`);
  for (const s of snap.sidewaysScrolls) out.push(`${s} scrolls sideways`);
  for (const t of snap.texts) if (t.broken) out.push(`${t.who} breaks inside the word ${JSON.stringify(t.broken)}`);
  // Two texts collide when they share more than a sliver across and half a line down.
  for (let i = 0; i < snap.texts.length; i += 1) {
    for (let j = i + 1; j < snap.texts.length; j += 1) {
      const a = snap.texts[i];
      const b = snap.texts[j];
      if (a.panned && b.panned) continue;
      const hit = a.boxes.some((x) => b.boxes.some((y) => {
        const o = overlap(x, y);
        return o.w > 3 && o.h > 0.5 * Math.min(x.h ?? x.b - x.t, y.h ?? y.b - y.t);
      }));
      if (hit) out.push(`${a.who} overlaps ${b.who}`);
    }
  }
  for (const c of snap.controls) {
    const { box, clip } = c;
    const offX = !clip.sx && (box.l < clip.l - 1 || box.r > clip.r + 1);
    const offY = !clip.sy && (box.t < clip.t - 1 || box.b > clip.b + 1);
    if (offX || offY) out.push(`${c.who} is cut off (${box.l}-${box.r} × ${box.t}-${box.b} shown in ${clip.l}-${clip.r} × ${clip.t}-${clip.b})`);
    else if (c.squeezed) out.push(`${c.who} shows only part of its label`);
  }
  return out;
}
