// Who mentions an item: every live item whose texts link to it.
import { useMemo } from "react";
import { backlinksOf } from "../markdown/itemLinks";
import { displayTitle, kindLabels } from "../markdown/itemWords";
import { kindGlyph } from "../markdown/kindGlyphs";
import { findWikiLinks } from "../markdown/wikiLinks";
import { routeForItem } from "../store/routes";
import { useStore } from "../store/store";
import type { Item } from "../store/types";

/** The snippet with each wiki link shown as a mark of its title. */
function Snippet({ text }: { text: string }) {
  const parts: (string | { title: string })[] = [];
  let at = 0;
  for (const link of findWikiLinks(text)) {
    parts.push(text.slice(at, link.start), { title: link.title });
    at = link.end;
  }
  parts.push(text.slice(at));
  return (
    <span className="mention-snippet">
      {parts.map((p, i) => (typeof p === "string" ? p : <mark key={i}>{p.title}</mark>))}
    </span>
  );
}

export function MentionedIn({ item, hideEmpty = false }: { item: Item; hideEmpty?: boolean }) {
  const items = useStore((s) => s.items);
  const entries = useMemo(() => backlinksOf(items, item), [items, item]);
  if (entries.length === 0 && hideEmpty) return null;
  return (
    <section className="mentioned-in" aria-label="Mentioned in">
      <h3 className="section-head">
        Mentioned in <span className="count">{entries.length}</span>
      </h3>
      {entries.length === 0 ? (
        <p className="quiet-text">
          Nothing mentions this yet. Write <code>[[{displayTitle(item)}]]</code> in another note to bring it here.
        </p>
      ) : (
        <ul className="mention-list">
          {entries.map(({ item: other, snippet }) => (
            <li key={other.id}>
              <button type="button" className="mention-row" onClick={() => useStore.getState().go(routeForItem(other))}>
                <span className="menu-glyph" aria-hidden="true" dangerouslySetInnerHTML={{ __html: kindGlyph(other.kind, 18) }} />
                <span className="mention-main">
                  <span className="mention-title">{displayTitle(other)}</span>
                  <span className="mention-kind">{kindLabels[other.kind]}</span>
                  <Snippet text={snippet} />
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
