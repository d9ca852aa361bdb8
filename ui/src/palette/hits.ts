// Full-text hits for the palette: asked for after a pause in typing, with
// stale replies dropped, and turned into "Found in text" entries.
import { ChatCircle } from "@phosphor-icons/react";
import type { SearchHit, SessionSummary } from "../wire/records";
import type { Item, Route } from "../store/types";
import { routeForItem } from "../store/routes";
import { kindLabel } from "../widgets/items";
import { kindIcon } from "../itemlook/kindIcons";
import { projectTitleOf } from "../widgets/projectTitle";
import { hayOf, type PaletteEntry } from "./entries";

export const HIT_LIMIT = 12;
export const HIT_QUIET_MS = 120;

export type Search = (query: string, limit: number) => Promise<SearchHit[]>;

/** Whether a query asks for full-text hits at all. */
export function wantsHits(query: string): boolean {
  const q = query.trim();
  return q.length >= 2 && !q.startsWith(">");
}

/**
 * One search at a time: update() with each query; onHits gets the hits of the
 * newest query only. A failed call counts as no hits.
 */
export function createHitSearch(search: Search, onHits: (hits: SearchHit[]) => void, limit = HIT_LIMIT) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let turn = 0;
  const stop = () => {
    if (timer) clearTimeout(timer);
    timer = null;
  };
  return {
    update(query: string) {
      stop();
      const mine = ++turn;
      if (!wantsHits(query)) {
        onHits([]);
        return;
      }
      const q = query.trim();
      timer = setTimeout(() => {
        timer = null;
        search(q, limit).then(
          (hits) => { if (mine === turn) onHits(Array.isArray(hits) ? hits : []); },
          () => { if (mine === turn) onHits([]); },
        );
      }, HIT_QUIET_MS);
    },
    dispose() {
      stop();
      turn++;
    },
  };
}

export interface HitDeps {
  go(route: Route): void;
  openSession(session: SessionSummary, projectTitle: string): void;
}

export function hitEntries(hits: SearchHit[], shownIds: Set<string>, items: Item[], deps: HitDeps): PaletteEntry[] {
  const out: PaletteEntry[] = [];
  for (const hit of hits) {
    if (hit.kind === "session") {
      const session = hit.session;
      const where = projectTitleOf(items, session?.cwd ?? null);
      const label = hit.title || "Untitled session";
      out.push({
        id: `s:${hit.id}`, group: "Found in text", label, icon: ChatCircle, where, snippet: hit.snippet,
        hay: hayOf(label),
        run: () => { if (session) deps.openSession(session, where); },
      });
    } else {
      if (shownIds.has(`i:${hit.id}`)) continue;
      const kind = hit.itemKind || "note";
      const label = hit.title || (kind === "sticky" ? "Sticky note" : "Untitled");
      out.push({
        id: `t:${hit.id}`, group: "Found in text", label, icon: kindIcon(kind), where: kindLabel(kind),
        snippet: hit.snippet, hay: hayOf(label),
        run: () => deps.go(routeForItem({ id: hit.id, kind: kind as Item["kind"] })),
      });
    }
  }
  return out;
}

/** The snippet cut into plain and marked pieces; nothing else in it is read as markup. */
export function snippetParts(snippet: string): { text: string; marked: boolean }[] {
  const parts: { text: string; marked: boolean }[] = [];
  let rest = snippet;
  for (;;) {
    const open = rest.indexOf("<mark>");
    if (open < 0) break;
    const close = rest.indexOf("</mark>", open + 6);
    if (close < 0) break;
    if (open > 0) parts.push({ text: rest.slice(0, open), marked: false });
    parts.push({ text: rest.slice(open + 6, close), marked: true });
    rest = rest.slice(close + 7);
  }
  if (rest !== "") parts.push({ text: rest, marked: false });
  return parts;
}
