// When chords and list keys stand aside: typing, or something on top.
import { useStore } from "../store/store";

const OVERLAY_SELECTOR = '[role="dialog"], [role="menu"], .slash-menu, .look-popover';

export function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  const tag = target.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" || target.isContentEditable;
}

export function overlayOpen(): boolean {
  const s = useStore.getState();
  if (s.palette || s.newMenu || s.drawer || s.confirmRequest || s.helpOpen) return true;
  return document.querySelector(OVERLAY_SELECTOR) !== null;
}

export function isBlocked(event: KeyboardEvent): boolean {
  if (event.defaultPrevented) return true;
  if (isEditable(event.target) || isEditable(document.activeElement)) return true;
  return overlayOpen();
}
