// The home's live data: the minute clock, recent sessions and station counts
// (kept in a page-wide cache per request), and the lockbox's time left.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import type { SessionStats, SessionSummary } from "../../wire/records";
import { useStore } from "../../store/store";
import { homeFigures, midnight } from "../../money/subMaths";
import { lockboxLeft, stationProjects, stations, projectPath } from "./homeData";

export function useMinuteClock(): number {
  const floor = () => Math.floor(Date.now() / 60_000) * 60_000;
  const [minute, setMinute] = useState(floor);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout>;
    const arm = () => {
      timer = setTimeout(() => { setMinute(floor()); arm(); }, 60_000 - (Date.now() % 60_000) + 40);
    };
    arm();
    return () => clearTimeout(timer);
  }, []);
  return minute;
}

interface Cached<T> { data: T | null; error: string | null }
const cache = new Map<string, Cached<unknown>>();

export function clearHomeCache(): void {
  cache.clear();
}

const FOCUS_REFRESH_MS = 15_000;

/** A cached request: shown at once from the cache, fetched again on mount, on reload and on focus. */
function useCachedCall<T>(key: string | null, call: () => Promise<T>) {
  const [state, setState] = useState<Cached<T>>(() => (key ? (cache.get(key) as Cached<T>) : null) ?? { data: null, error: null });
  const [loading, setLoading] = useState(false);
  const latest = useRef(call);
  latest.current = call;
  const last = useRef(Date.now());
  const fetchNow = useCallback(async () => {
    if (!key) return;
    last.current = Date.now();
    setLoading(true);
    try {
      const data = await latest.current();
      const next = { data, error: null };
      cache.set(key, next);
      setState(next);
    } catch (error) {
      const next = { data: (cache.get(key)?.data as T) ?? null, error: errorText(error) };
      cache.set(key, next);
      setState(next);
    } finally {
      setLoading(false);
    }
  }, [key]);
  useEffect(() => {
    if (!key) return;
    setState((cache.get(key) as Cached<T>) ?? { data: null, error: null });
    void fetchNow();
    const onFocus = () => { if (Date.now() - last.current >= FOCUS_REFRESH_MS) void fetchNow(); };
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [key, fetchNow]);
  return { data: state.data, error: state.error, loading, reload: fetchNow };
}

export function useRecentSessions(limit = 14) {
  const r = useCachedCall<SessionSummary[]>(`recent:${limit}`, () => api.agentRecent(limit));
  return { sessions: r.data, error: r.error, loading: r.loading && r.data === null, reload: r.reload };
}

export function useStations() {
  const items = useStore((s) => s.items);
  const paths = useMemo(
    () => stationProjects(items).map(projectPath).filter((p): p is string => p !== null),
    [items],
  );
  const key = paths.length ? `stats:${paths.join("|")}` : null;
  const r = useCachedCall<Record<string, SessionStats>>(key, () => api.agentStats(paths));
  return useMemo(() => stations(items, r.data), [items, r.data]);
}

// The last figures, kept across mounts: opening the home again on the same list and day costs nothing.
let figuresMade: { items: unknown; day: number; figures: ReturnType<typeof homeFigures> } | null = null;

export function useSubFigures(minute: number) {
  const items = useStore((s) => s.items);
  const dayKey = midnight(minute).getTime();
  return useMemo(() => {
    if (figuresMade?.items !== items || figuresMade.day !== dayKey) {
      figuresMade = { items, day: dayKey, figures: homeFigures(items, new Date(dayKey)) };
    }
    return figuresMade.figures;
  }, [items, dayKey]);
}

export function useLockboxLeft(): number | null {
  const vault = useStore((s) => s.vault);
  const readAt = useStore((s) => s.vaultAt);
  const [now, setNow] = useState(Date.now());
  const every = vault.unlocked && vault.remainingMs !== null ? 1000 : 60_000;
  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), every);
    return () => clearInterval(t);
  }, [every]);
  return lockboxLeft(vault.remainingMs, readAt, now);
}
