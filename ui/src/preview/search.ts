// search_all over the preview's items and sample sessions.
import { sliceChars } from "../format/text";
import type { SearchHit } from "../wire/records";
import { sampleSessions } from "./sessions";
import type { MockState } from "./state";

export function searchTerms(query: string): string[] {
  return query.toLowerCase().split(/[^\p{L}\p{N}]+/u).filter((t) => t !== "");
}

function escapeRe(s: string): string {
  return s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

export function snippetOf(text: string, terms: string[]): string {
  const lower = text.toLowerCase();
  let d = text.length;
  for (const t of terms) {
    const at = lower.indexOf(t);
    if (at >= 0 && at < d) d = at;
  }
  const start = Math.max(0, d - 50);
  const end = d + 90;
  let window = sliceChars(text, start, end).replace(/\s+/g, " ");
  if (terms.length > 0) {
    const re = new RegExp(`[\\p{L}\\p{N}]*`, "gu");
    const starts = terms.map((t) => new RegExp(`^${escapeRe(t)}`, "u"));
    window = window.replace(re, (word) =>
      word && starts.some((s) => s.test(word.toLowerCase())) ? `<mark>${word}</mark>` : word);
  }
  return `${start > 0 ? "…" : ""}${window}${end < text.length ? "…" : ""}`;
}

export function searchAll(st: MockState, query: string, limit = 20): SearchHit[] {
  const terms = searchTerms(query);
  if (terms.length === 0) return [];
  const max = Math.max(1, Math.min(200, limit));
  const hasAll = (text: string) => {
    const lower = text.toLowerCase();
    return terms.every((t) => lower.includes(t));
  };

  const items: SearchHit[] = [];
  for (const it of st.data.items) {
    if (it.kind === "secret" || it.deletedAt) continue;
    const joined = [it.title, it.body, ...it.tags].join(" ");
    if (!hasAll(joined)) continue;
    const titleLower = it.title.toLowerCase();
    const inTitle = terms.filter((t) => titleLower.includes(t)).length;
    items.push({
      kind: "item",
      id: it.id,
      title: it.title,
      snippet: snippetOf(hasAll(it.body) ? it.body : joined, terms),
      rank: 5 * inTitle + 1,
      itemKind: it.kind,
    });
  }
  items.sort((a, b) => b.rank - a.rank);
  const hits = items.slice(0, max);

  for (const s of sampleSessions()) {
    if (hits.length >= 2 * max) break;
    const text = [s.summary.title, ...s.entries.filter((e) => e.role !== "tool").map((e) => e.text)].join(" ");
    if (!hasAll(text)) continue;
    const project = st.data.items.find(
      (it) => it.kind === "project" && !it.deletedAt && it.data.path === s.summary.cwd,
    );
    hits.push({
      kind: "session",
      id: s.summary.id,
      title: s.summary.title,
      snippet: snippetOf(text, terms),
      rank: 1,
      ...(project ? { projectId: project.id } : {}),
      session: s.summary,
    });
  }
  return hits;
}
