// Dialog and drawer frames with their Escape and focus handling.
//
// Modal props: title, lede?, children (the body), footer?, onClose, wide?, className?
// Drawer props: label (its accessible name), children, onClose, className?
import { type ReactNode, type RefObject, useEffect, useId, useRef } from "react";
import { createPortal } from "react-dom";
import "./widgets.css";
import { X } from "@phosphor-icons/react";

// Escape goes to the newest handler only, so a picker over a dialog closes alone.
const escapeStack: { current: () => void }[] = [];
function onEscapeKey(e: KeyboardEvent) {
  if (e.key !== "Escape" || escapeStack.length === 0) return;
  e.preventDefault();
  e.stopImmediatePropagation();
  escapeStack[escapeStack.length - 1].current();
}

/** While active, Escape anywhere is stopped before other handlers and calls onEscape. */
export function useEscape(onEscape: () => void, active = true): void {
  const latest = useRef(onEscape);
  latest.current = onEscape;
  useEffect(() => {
    if (!active) return;
    const entry = { current: () => latest.current() };
    if (escapeStack.length === 0) window.addEventListener("keydown", onEscapeKey, true);
    escapeStack.push(entry);
    return () => {
      const at = escapeStack.indexOf(entry);
      if (at >= 0) escapeStack.splice(at, 1);
      if (escapeStack.length === 0) window.removeEventListener("keydown", onEscapeKey, true);
    };
  }, [active]);
}

const FOCUS_DELAY_MS = 20;

/** Focuses the frame's autofocus element (or first field, or the frame) and gives focus back when it goes. */
export function useModalFocus(frame: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const timer = setTimeout(() => {
      const el = frame.current;
      if (!el) return;
      const target = el.querySelector<HTMLElement>("[data-autofocus]")
        ?? el.querySelector<HTMLElement>("input:not([type=checkbox]), textarea, select")
        ?? el;
      target.focus();
    }, FOCUS_DELAY_MS);
    return () => {
      clearTimeout(timer);
      if (before && before.isConnected) before.focus();
    };
  }, [frame]);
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
  useEscape(onClose);
  useModalFocus(dialog);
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
  useEscape(onClose);
  useModalFocus(panel);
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
      >
        {children}
      </aside>
    </div>,
    document.body,
  );
}
