// Dialog and drawer frames with their Escape and focus handling.
//
// Modal props: title, lede?, children (the body), footer?, onClose, wide?, className?
// Drawer props: label (its accessible name), children, onClose, className?
import { type KeyboardEvent as ReactKeyboardEvent, type ReactNode, type RefObject, useEffect, useId, useRef } from "react";
import { createPortal } from "react-dom";
import "./widgets.css";
import { X } from "@phosphor-icons/react";

// The open frames and Escape owners, newest last. Only the newest one answers Escape
// or keeps focus, so a picker over a dialog closes alone.
interface Layer {
  close: () => void;
  frame: RefObject<HTMLElement | null> | null;
}
const layers: Layer[] = [];

const TABBABLE = "a[href], button, input, select, textarea, summary, [tabindex], [contenteditable='true'], [contenteditable='']";

/** The elements Tab can reach inside root, in document order. */
function tabbables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(TABBABLE)].filter((el) => {
    if (el.tabIndex < 0 || (el as HTMLButtonElement).disabled) return false;
    if (el instanceof HTMLInputElement && el.type === "hidden") return false;
    if (el.closest("[inert], [hidden]")) return false;
    return typeof el.checkVisibility === "function" ? el.checkVisibility({ visibilityProperty: true }) : true;
  });
}

function inside(frame: HTMLElement | null | undefined, node: EventTarget | null): boolean {
  return !!frame && node instanceof Node && frame.contains(node);
}

// Keys whose target sits in a frame are the frame's to answer after its fields have
// had them; this catches the rest (focus lost to the page, a frame-less owner).
function onWindowKey(e: KeyboardEvent) {
  const top = layers[layers.length - 1];
  if (!top) return;
  const frame = top.frame?.current;
  if (e.key === "Escape") {
    if (e.defaultPrevented || inside(frame, e.target)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    top.close();
  } else if (e.key === "Tab" && frame && !inside(frame, document.activeElement)) {
    e.preventDefault();
    (tabbables(frame)[0] ?? frame).focus();
  }
}

// Focus that lands behind the newest frame (a press on the page, a removed button) goes back in.
function onFocusIn(e: FocusEvent) {
  const frame = layers[layers.length - 1]?.frame?.current;
  if (!frame || inside(frame, e.target)) return;
  (tabbables(frame)[0] ?? frame).focus();
}

function addLayer(layer: Layer): () => void {
  if (layers.length === 0) {
    window.addEventListener("keydown", onWindowKey, true);
    document.addEventListener("focusin", onFocusIn);
  }
  layers.push(layer);
  return () => {
    const at = layers.indexOf(layer);
    if (at >= 0) layers.splice(at, 1);
    if (layers.length === 0) {
      window.removeEventListener("keydown", onWindowKey, true);
      document.removeEventListener("focusin", onFocusIn);
    }
  };
}

/** While active, Escape anywhere is stopped before other handlers and calls onEscape. */
export function useEscape(onEscape: () => void, active = true): void {
  const latest = useRef(onEscape);
  latest.current = onEscape;
  useEffect(() => {
    if (!active) return;
    return addLayer({ close: () => latest.current(), frame: null });
  }, [active]);
}

/** Moves Tab and Shift Tab round to the other end of the frame instead of out of it. */
function cycleTab(e: ReactKeyboardEvent, frame: HTMLElement) {
  const list = tabbables(frame);
  const at = document.activeElement;
  if (list.length === 0) {
    e.preventDefault();
    frame.focus();
    return;
  }
  const follows = (el: HTMLElement) => at instanceof Node && at !== el && !!(at.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING);
  const precedes = (el: HTMLElement) => at instanceof Node && at !== el && !!(at.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_PRECEDING);
  if (e.shiftKey) {
    if (at === frame || !list.some((el) => precedes(el) && !el.contains(at))) {
      e.preventDefault();
      list[list.length - 1].focus();
    }
  } else if (!list.some((el) => follows(el) && !el.contains(at as Node))) {
    e.preventDefault();
    list[0].focus();
  }
}

/**
 * Makes the frame the newest layer: Escape that its fields leave alone closes it, Tab
 * stays inside it, and focus goes back to where it was when the frame goes.
 * Returns the key handler for the frame element.
 */
export function useModalFrame(frame: RefObject<HTMLElement | null>, onClose: () => void): (e: ReactKeyboardEvent) => void {
  const latest = useRef(onClose);
  latest.current = onClose;
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const remove = addLayer({ close: () => latest.current(), frame });
    return () => {
      remove();
      if (before && before.isConnected) before.focus();
    };
  }, [frame]);
  useModalFocus(frame, false);
  return (e) => {
    const el = frame.current;
    if (!el || e.defaultPrevented || layers[layers.length - 1]?.frame !== frame) return;
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      latest.current();
    } else if (e.key === "Tab" && !e.ctrlKey && !e.metaKey && !e.altKey) {
      cycleTab(e, el);
    }
  };
}

const FOCUS_DELAY_MS = 20;

/** Focuses the frame's autofocus element (or first field, or the frame); by default gives focus back when it goes. */
export function useModalFocus(frame: RefObject<HTMLElement | null>, giveBack = true): void {
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const timer = setTimeout(() => {
      const el = frame.current;
      if (!el) return;
      const target = el.querySelector<HTMLElement>("[data-autofocus]")
        ?? el.querySelector<HTMLElement>("input:not([type=checkbox]):not([type=hidden]):not([hidden]), textarea, select")
        ?? el;
      target.focus();
    }, FOCUS_DELAY_MS);
    return () => {
      clearTimeout(timer);
      if (giveBack && before && before.isConnected) before.focus();
    };
  }, [frame, giveBack]);
}

export interface ModalProps {
  // A node, so a dialog can make its title an inline field.
  title: ReactNode;
  lede?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  onClose: () => void;
  wide?: boolean;
  className?: string;
}

export function Modal({ title, lede, children, footer, onClose, wide, className }: ModalProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const onKeyDown = useModalFrame(dialog, onClose);
  const outside = (e: { target: EventTarget; currentTarget: EventTarget }) => {
    if (e.target === e.currentTarget) onClose();
  };
  return createPortal(
    <div className="w-overlay" onMouseDown={outside}>
      <div className="w-modal-frame" onMouseDown={outside}>
        <div
          ref={dialog}
          className={`w-modal${wide ? " wide" : ""}${className ? ` ${className}` : ""}`}
          role="dialog"
          aria-modal="true"
          aria-labelledby={titleId}
          tabIndex={-1}
          onKeyDown={onKeyDown}
        >
          <div className="w-modal-head">
            <div>
              <h2 id={titleId}>{title}</h2>
              {lede && <p className="w-lede">{lede}</p>}
            </div>
            <button type="button" className="w-icon-button" aria-label="Close" title="Close" onClick={onClose}>
              <X size={16} />
            </button>
          </div>
          <div className="w-modal-body">{children}</div>
          {footer && <div className="w-modal-foot">{footer}</div>}
        </div>
      </div>
    </div>,
    document.body,
  );
}

export interface DrawerProps {
  label: string;
  children?: ReactNode;
  onClose: () => void;
  className?: string;
}

export function Drawer({ label, children, onClose, className }: DrawerProps) {
  const panel = useRef<HTMLElement>(null);
  const onKeyDown = useModalFrame(panel, onClose);
  return createPortal(
    <div className="w-drawer-root">
      <div className="w-overlay w-drawer-overlay" onMouseDown={onClose} />
      <aside
        ref={panel}
        className={`w-drawer${className ? ` ${className}` : ""}`}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        tabIndex={-1}
        onKeyDown={onKeyDown}
      >
        {children}
      </aside>
    </div>,
    document.body,
  );
}
