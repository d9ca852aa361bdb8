// A small dialog frame for the lockbox's editor and import; Esc and the backdrop close it.
import { type ReactNode, useEffect, useRef } from "react";

export function Modal({ title, lede, wide = false, onClose, footer, children }: {
  title: string;
  lede?: ReactNode;
  wide?: boolean;
  onClose: () => void;
  footer?: ReactNode;
  children: ReactNode;
}) {
  const box = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") {
        e.preventDefault();
        e.stopPropagation();
        close.current();
      }
    };
    window.addEventListener("keydown", onKey, true);
    const before = document.activeElement as HTMLElement | null;
    box.current?.querySelector<HTMLElement>("input, textarea, button")?.focus();
    return () => {
      window.removeEventListener("keydown", onKey, true);
      before?.focus?.();
    };
  }, []);
  return (
    <div className="vault-modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div ref={box} className={`vault-modal${wide ? " wide" : ""}`} role="dialog" aria-modal="true" aria-label={title}>
        <header className="vault-modal-head">
          <h2>{title}</h2>
          {lede && <p className="vault-lede">{lede}</p>}
          <button type="button" className="vault-modal-close" aria-label="Close" onClick={onClose}>×</button>
        </header>
        <div className="vault-modal-body">{children}</div>
        {footer && <footer className="vault-modal-foot">{footer}</footer>}
      </div>
    </div>
  );
}
