// Puts a look on the page: variables and switches on the root element, the
// chosen fonts, the user's own CSS, and (coalesced) the native window's zoom,
// title bar and effects.
import type { Appearance } from "../look/appearance";
import { fontFor, loadFont } from "../look/fonts";
import { fastRendering, isDark, lookVariables, windowsAgent } from "../look/variables";
import { frameworkOp } from "../bridge/framework";
import { nativeIpc } from "../bridge/ipc";

export const CUSTOM_CSS_ID = "vesk-custom-css";
const NATIVE_WAIT_MS = 180;

type Tuple = readonly [number, Appearance["windowEffect"], Appearance["surface"], Appearance["titlebar"], boolean];

let applied: Tuple | null = null;
let waiting: ReturnType<typeof setTimeout> | null = null;

const same = (a: Tuple | null, b: Tuple) => a !== null && a.every((v, i) => v === b[i]);

function ignore(p: Promise<unknown>): void {
  p.catch(() => {});
}

function applyNative([uiScale, effect, , titlebar, dark]: Tuple): void {
  if (!nativeIpc()) {
    document.body.style.zoom = uiScale === 1 ? "" : String(uiScale);
    return;
  }
  try {
    ignore(frameworkOp("webview_set_zoom", { factor: uiScale }));
    ignore(frameworkOp("window_set_decorations", { decorated: titlebar === "native" }));
    if (effect !== "none" && windowsAgent()) {
      const color = dark ? [18, 17, 15, 110] : [244, 239, 230, 110];
      ignore(frameworkOp("window_set_effects", { effect, color }));
    } else {
      ignore(frameworkOp("window_set_effects", { effect: null, color: null }));
    }
  } catch {
    // A window whose capability lacks an operation keeps its look.
  }
}

function scheduleNative(tuple: Tuple): void {
  if (waiting) clearTimeout(waiting);
  waiting = null;
  if (same(applied, tuple)) return;
  waiting = setTimeout(() => {
    waiting = null;
    applied = tuple;
    applyNative(tuple);
  }, NATIVE_WAIT_MS);
}

/** Drops a native apply still waiting, when the look's owner goes. */
export function cancelNativeLook(): void {
  if (waiting) clearTimeout(waiting);
  waiting = null;
}

// Screens that ask for a secret (the lock screen, the quick window's unlock form) hold custom
// CSS off while they show: a style could otherwise draw a fake prompt over them.
let customCssHolds = 0;
const HELD_MEDIA = "not all";

function applyCustomCss(css: string): void {
  const existing = document.getElementById(CUSTOM_CSS_ID);
  if (css.trim() === "") {
    existing?.remove();
    return;
  }
  const style = existing ?? Object.assign(document.createElement("style"), { id: CUSTOM_CSS_ID });
  if (style.textContent !== css) style.textContent = css;
  style.setAttribute("media", customCssHolds > 0 ? HELD_MEDIA : "all");
  if (!existing) document.head.appendChild(style);
}

/** Holds custom CSS off until the returned release is called. */
export function holdCustomCssOff(): () => void {
  customCssHolds += 1;
  document.getElementById(CUSTOM_CSS_ID)?.setAttribute("media", HELD_MEDIA);
  let released = false;
  return () => {
    if (released) return;
    released = true;
    customCssHolds -= 1;
    if (customCssHolds === 0) document.getElementById(CUSTOM_CSS_ID)?.setAttribute("media", "all");
  };
}

export function applyLook(appearance: Appearance): void {
  const a = appearance;
  const dark = isDark(a);
  const root = document.documentElement;
  for (const [name, value] of Object.entries(lookVariables(a, dark))) root.style.setProperty(name, value);
  root.style.colorScheme = dark ? "dark" : "light";
  Object.assign(root.dataset, {
    theme: dark ? "dark" : "light",
    palette: a.theme,
    surface: a.surface,
    density: a.density,
    motion: a.motion,
    render: fastRendering(a) ? "fast" : "quality",
    tickets: a.tickets,
    tilt: a.ticketTilt ? "on" : "off",
    sidebar: a.sidebar,
    bg: a.background.kind,
    effect: a.windowEffect,
    titlebar: a.titlebar,
  });
  ignore(loadFont(fontFor(a.fonts.display, "display")));
  ignore(loadFont(fontFor(a.fonts.ui, "ui")));
  ignore(loadFont(fontFor(a.fonts.mono, "mono")));
  applyCustomCss(a.customCss);
  scheduleNative([a.uiScale, a.windowEffect, a.surface, a.titlebar, dark]);
}
