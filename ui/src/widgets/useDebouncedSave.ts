// A save that waits for a pause in typing, can be made at once, and is made
// when its editor goes away.
import { useEffect, useRef } from "react";
import { registerFlusher } from "../bridge/pendingSaves";

export interface DebouncedSave<T> {
  schedule(value: T): void;
  flush(): void;
  pending(): boolean;
}

export function useDebouncedSave<T>(save: (value: T) => void, ms: number): DebouncedSave<T> {
  const latest = useRef(save);
  latest.current = save;
  const state = useRef<{ timer: ReturnType<typeof setTimeout> | null; value: T | undefined; has: boolean }>({
    timer: null, value: undefined, has: false,
  });
  const api = useRef<DebouncedSave<T> | null>(null);
  if (!api.current) {
    const flush = () => {
      const s = state.current;
      if (s.timer) clearTimeout(s.timer);
      s.timer = null;
      if (!s.has) return;
      s.has = false;
      latest.current(s.value as T);
    };
    api.current = {
      schedule(value) {
        const s = state.current;
        s.value = value;
        s.has = true;
        if (s.timer) clearTimeout(s.timer);
        s.timer = setTimeout(flush, ms);
      },
      flush,
      pending: () => state.current.has,
    };
  }
  useEffect(() => {
    // The page's own lock sends a waiting save before the lock gate closes.
    const off = registerFlusher(() => api.current?.flush());
    return () => {
      off();
      api.current?.flush();
    };
  }, []);
  return api.current;
}
