// path_info for every shortcut's path, asked again whenever the set of paths changes.
import { useEffect, useMemo, useState } from "react";
import { api } from "../../bridge/api";
import type { PathInfo } from "../../wire/records";

export function usePathFacts(paths: string[]): Map<string, PathInfo> {
  const key = useMemo(() => [...new Set(paths)].sort().join("\n"), [paths]);
  const [facts, setFacts] = useState(() => new Map<string, PathInfo>());
  useEffect(() => {
    let live = true;
    const list = key === "" ? [] : key.split("\n");
    void Promise.all(list.map((p) => api.pathInfo(p).then((info) => [p, info] as const, () => null))).then((answers) => {
      if (!live) return;
      const next = new Map<string, PathInfo>();
      for (const a of answers) if (a) next.set(a[0], a[1]);
      setFacts(next);
    });
    return () => {
      live = false;
    };
  }, [key]);
  return facts;
}
