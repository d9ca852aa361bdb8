// Hooks the views share: loading, debouncing, long lists, the clock and dismissal.
import { type DependencyList, type RefObject, useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import { errorText } from "../bridge/errorText";
import { keepCaretVisible } from "./caret";

export interface AsyncState<T> {
  data: T | undefined;
  error: string | null;
  loading: boolean;
  reload: () => void;
}

/** Runs load on show, on a dependency change and on reload; a late or orphaned result is dropped. */
export function useAsync<T>(load: () => Promise<T>, deps: DependencyList): AsyncState<T> {
  const [state, setState] = useState<{ data: T | undefined; error: string | null; loading: boolean }>({
    data: undefined, error: null, loading: true,
  });
  const [round, setRound] = useState(0);
  const latest = useRef(load);
  latest.current = load;
  useEffect(() => {
    let live = true;
    setState((s) => ({ ...s, loading: true }));
    latest.current().then(
      (data) => { if (live) setState({ data, error: null, loading: false }); },
      (error) => { if (live) setState((s) => ({ data: s.data, error: errorText(error), loading: false })); },
    );
    return () => { live = false; };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...deps, round]);
  const reload = useCallback(() => setRound((r) => r + 1), []);
  return { ...state, reload };
}

/** call(...args) runs work after delay ms of quiet; flush() runs a waiting call now; leaving flushes. */
export function useDebounced<A extends unknown[]>(work: (...args: A) => void, delay: number) {
  const latest = useRef(work);
  latest.current = work;
  const pending = useRef<{ args: A; timer: ReturnType<typeof setTimeout> } | null>(null);
  const flush = useCallback(() => {
    const p = pending.current;
    if (!p) return;
    clearTimeout(p.timer);
    pending.current = null;
    latest.current(...p.args);
  }, []);
  const call = useCallback((...args: A) => {
    if (pending.current) clearTimeout(pending.current.timer);
    pending.current = { args, timer: setTimeout(flush, delay) };
  }, [delay, flush]);
  useEffect(() => flush, [flush]);
  return { call, flush };
}

/**
 * How many rows of a long list to draw: `first` at once, then `step` more after each painted frame,
 * so the top of the list is on screen without waiting for the rest. The count never shrinks, so a
 * list read again keeps its length under the reader's scroll.
 */
export function useGrowingCount(total: number, first = 40, step = 80): number {
  const [count, setCount] = useState(first);
  useEffect(() => {
    if (count >= total) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const grow = () => setCount((c) => c + step);
    // A task queued from a frame callback runs once that frame is painted.
    const frame = typeof requestAnimationFrame === "function"
      ? requestAnimationFrame(() => { timer = setTimeout(grow, 0); })
      : 0;
    if (!frame) timer = setTimeout(grow, 0);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [count, total, step]);
  return Math.min(count, total);
}

/**
 * False until the frame after mounting has been painted, so a heavy part can wait for the rest of
 * the screen; true after `fallbackMs` anyway, as a window not yet shown paints no frame.
 */
export function usePainted(fallbackMs = 300): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    if (painted) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const done = () => setPainted(true);
    // A task queued from a frame callback runs once that frame is painted.
    const frame = typeof requestAnimationFrame === "function"
      ? requestAnimationFrame(() => { clearTimeout(timer); timer = setTimeout(done, 0); })
      : 0;
    timer = setTimeout(done, frame ? fallbackMs : 0);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [painted, fallbackMs]);
  return painted;
}

/** The current time, renewed every period ms. */
export function useNow(period = 1000): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), period);
    return () => clearInterval(timer);
  }, [period]);
  return now;
}

/** While open, a press outside the element (from the next turn on) or Escape calls onClose. */
export function useDismiss(open: boolean, onClose: () => void, element: RefObject<HTMLElement | null>): void {
  const latest = useRef(onClose);
  latest.current = onClose;
  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      const el = element.current;
      if (el && e.target instanceof Node && el.contains(e.target)) return;
      latest.current();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.stopPropagation();
      latest.current();
    };
    // The press that opened it must not close it again.
    const timer = setTimeout(() => document.addEventListener("mousedown", onDown), 0);
    window.addEventListener("keydown", onKey, true);
    return () => {
      clearTimeout(timer);
      document.removeEventListener("mousedown", onDown);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [open, element]);
}

function scrolledAncestors(el: HTMLElement): HTMLElement[] {
  const out: HTMLElement[] = [];
  for (let p = el.parentElement; p; p = p.parentElement) {
    if (p.scrollHeight > p.clientHeight || p.scrollTop > 0) out.push(p);
  }
  return out;
}

/** Grows the text area to its content after each change without jumping any scroll position. */
export function useAutoGrow(area: RefObject<HTMLTextAreaElement | null>, value: string): void {
  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    const ancestors = scrolledAncestors(el).map((a) => [a, a.scrollTop] as const);
    const own = el.scrollTop;
    el.style.height = "auto";
    el.style.height = `${el.scrollHeight}px`;
    el.scrollTop = own;
    for (const [a, top] of ancestors) a.scrollTop = top;
    keepCaretVisible(el);
  }, [area, value]);
}

/** Whether a media query matches, followed live. */
export function useMedia(query: string): boolean {
  return useSyncExternalStore(
    (notify) => {
      if (typeof window.matchMedia !== "function") return () => {};
      const list = window.matchMedia(query);
      list.addEventListener("change", notify);
      return () => list.removeEventListener("change", notify);
    },
    () => typeof window.matchMedia === "function" && window.matchMedia(query).matches,
  );
}

/** Up, Down, Home and End move the focus through a menu's items, wrapping; true when it took the key. */
export function moveInMenu(e: { key: string; preventDefault(): void }, menu: HTMLElement | null): boolean {
  const all = [...(menu?.querySelectorAll<HTMLElement>('[role^="menuitem"]:not(:disabled)') ?? [])];
  if (all.length === 0) return false;
  const at = all.indexOf(document.activeElement as HTMLElement);
  let to: number;
  if (e.key === "ArrowDown") to = at < 0 ? 0 : (at + 1) % all.length;
  else if (e.key === "ArrowUp") to = at < 0 ? all.length - 1 : (at - 1 + all.length) % all.length;
  else if (e.key === "Home") to = 0;
  else if (e.key === "End") to = all.length - 1;
  else return false;
  e.preventDefault();
  all[to].focus();
  return true;
}
