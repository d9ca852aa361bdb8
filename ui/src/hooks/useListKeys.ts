// The keys every list view shares: j/k to move, Enter to open, e, Delete, "/".
import { type RefObject, useEffect, useRef, useState } from "react";
import { isBlocked } from "./blocked";
import { CHORD_EVENT } from "./chords";
import { layoutKey } from "../keys/keyNames";

export interface ListKeyOptions {
  count: number;
  index: number;
  setIndex: (index: number) => void;
  onOpen: (index: number) => void;
  onEdit?: (index: number) => void;
  onDelete?: (index: number) => void;
  containerRef?: RefObject<HTMLElement | null>;
  searchRef?: RefObject<HTMLInputElement | null>;
  horizontal?: boolean;
  extra?: Record<string, (index: number) => void>;
  enabled?: boolean;
}

type Action = "next" | "previous" | "last" | "open" | "edit" | "delete" | "search";

export function listAction(e: KeyboardEvent, horizontal: boolean, inside: boolean): Action | null {
  if (e.ctrlKey || e.metaKey || e.altKey) return null;
  const key = layoutKey(e);
  const [nextKey, prevKey] = horizontal ? ["l", "h"] : ["j", "k"];
  const [nextArrow, prevArrow] = horizontal ? ["ArrowRight", "ArrowLeft"] : ["ArrowDown", "ArrowUp"];
  if (key === nextKey || (inside && key === nextArrow)) return "next";
  if (key === prevKey || (inside && key === prevArrow)) return "previous";
  switch (key) {
    case "G": return "last";
    case "Enter": case "o": return "open";
    case "e": return "edit";
    case "Delete": case "Backspace": return "delete";
    case "/": return "search";
    default: return null;
  }
}

// Enter on one of the page's own controls presses that control; only the list's rows take it as "open".
const CONTROL = "button, a[href], summary, [role=button], [role=tab], [role=menuitem], [role=switch], [role=checkbox]";

function onOtherControl(container: HTMLElement | null): boolean {
  const at = document.activeElement;
  return at instanceof HTMLElement && at.matches(CONTROL) && !container?.contains(at);
}

export function useListKeys(options: ListKeyOptions): { armed: boolean } {
  const [armed, setArmed] = useState(false);
  const latest = useRef(options);
  latest.current = options;
  const enabled = options.enabled ?? true;

  useEffect(() => {
    if (!enabled) return;
    const onKey = (e: KeyboardEvent) => {
      const o = latest.current;
      if (isBlocked(e)) return;
      const container = o.containerRef?.current ?? null;
      const inside = !!container && container.contains(document.activeElement);
      const action = listAction(e, o.horizontal ?? false, inside);
      if (action === "open" && e.key === "Enter" && onOtherControl(container)) return;
      const hasRow = o.index >= 0 && o.index < o.count;
      let handled = false;
      if (!action) {
        const typed = layoutKey(e);
        const extra = typed.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey ? o.extra?.[typed] : undefined;
        if (extra && o.index >= 0) {
          extra(o.index);
          handled = true;
        }
      } else if (action === "search") {
        if (o.searchRef?.current) {
          o.searchRef.current.focus();
          o.searchRef.current.select();
          handled = true;
        }
      } else if (action === "next" || action === "previous" || action === "last") {
        if (o.count > 0) {
          setArmed(true);
          const to = action === "next" ? Math.min(o.count - 1, o.index + 1)
            : action === "previous" ? (o.index < 0 ? 0 : Math.max(0, o.index - 1))
            : o.count - 1;
          o.setIndex(to);
          handled = true;
        }
      } else if (hasRow) {
        if (action === "open") { o.onOpen(o.index); handled = true; }
        else if (action === "edit" && o.onEdit) { o.onEdit(o.index); handled = true; }
        else if (action === "delete" && o.onDelete) { o.onDelete(o.index); handled = true; }
      }
      if (handled) e.preventDefault();
    };
    const onChord = (e: Event) => {
      const o = latest.current;
      if ((e as CustomEvent).detail === "gg" && o.count > 0) {
        setArmed(true);
        o.setIndex(0);
      }
    };
    const onPointer = () => setArmed(false);
    window.addEventListener("keydown", onKey);
    window.addEventListener(CHORD_EVENT, onChord);
    window.addEventListener("pointerdown", onPointer);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener(CHORD_EVENT, onChord);
      window.removeEventListener("pointerdown", onPointer);
    };
  }, [enabled]);

  useEffect(() => {
    if (!armed || !enabled || options.index < 0) return;
    const row = options.containerRef?.current?.querySelector(".kb-focus");
    if (row && "scrollIntoView" in row) (row as HTMLElement).scrollIntoView({ block: "nearest" });
  }, [armed, enabled, options.index, options.containerRef]);

  return { armed: armed && enabled };
}
