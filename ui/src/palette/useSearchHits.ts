// The palette's full-text hits for the current query (none under 2 characters or after ">").
import { useEffect, useRef, useState } from "react";
import { api } from "../bridge/api";
import type { SearchHit } from "../wire/records";
import { createHitSearch, HIT_LIMIT } from "./hits";

export function useSearchHits(query: string, limit = HIT_LIMIT): SearchHit[] {
  const [hits, setHits] = useState<SearchHit[]>([]);
  const search = useRef<ReturnType<typeof createHitSearch> | null>(null);
  useEffect(() => {
    const s = createHitSearch((q, n) => api.searchAll(q, n), setHits, limit);
    search.current = s;
    return () => s.dispose();
  }, [limit]);
  useEffect(() => search.current?.update(query), [query]);
  return hits;
}
