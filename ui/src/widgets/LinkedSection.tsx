// An item's linked items, with link and unlink.
//
// LinkedSection props: item, title ("Linked").
import { type KeyboardEvent, useMemo, useState } from "react";
import { LinkBreak, LinkSimple } from "@phosphor-icons/react";
import { itemPath, linkedIds } from "../store/itemEdits";
import { routeForItem } from "../store/routes";
import { useStore } from "../store/store";
import type { Item } from "../store/types";
import { ItemIcon, ItemTitle } from "../itemlook/IconLook";
import { FireMini } from "./FireBar";
import { displayTitle, itemSubLine, kindLabel } from "./items";
import { SectionHead } from "./Layout";
import { KindIcon } from "../itemlook/KindIcon";
import { LinkPicker } from "./LinkPicker";

export function LinkedSection({ item, title = "Linked" }: { item: Item; title?: string }) {
  const items = useStore((s) => s.items);
  const links = useStore((s) => s.links);
  const [picking, setPicking] = useState(false);
  const linked = useMemo(() => {
    const ids = new Set(linkedIds(links, item.id));
    return items.filter((it) => ids.has(it.id));
  }, [items, links, item.id]);
  const exclude = useMemo(() => [item.id, ...linked.map((it) => it.id)], [item.id, linked]);
  const open = (it: Item) => useStore.getState().go(routeForItem(it));
  return (
    <section className="w-linked">
      <SectionHead
        title={title}
        count={linked.length}
        actions={
          <button type="button" className="w-button small" onClick={() => setPicking(true)}>
            <LinkSimple size={14} aria-hidden /> Link something
          </button>
        }
      />
      {linked.length === 0 ? (
        <p className="w-empty-text">Nothing linked yet. Tie a note, a login, a subscription or a folder to this so it's one click away.</p>
      ) : (
        <ul className="w-linked-list">
          {linked.map((it) => {
            const name = displayTitle(it);
            const path = itemPath(it);
            const keys = (e: KeyboardEvent) => {
              if (e.key === "Enter" && e.target === e.currentTarget) open(it);
            };
            return (
              <li key={it.id} className="w-linked-row" role="link" tabIndex={0} onClick={() => open(it)} onKeyDown={keys}>
                <ItemIcon item={it} size={18} fallback={<KindIcon kind={it.kind} size={18} />} />
                <span className="w-pick-text">
                  <span className="w-pick-title"><ItemTitle item={it} text={name} /></span>
                  <span className="w-pick-sub">{kindLabel(it.kind)} · {itemSubLine(it)}</span>
                </span>
                <span className="w-linked-end">
                  {path && <FireMini path={path} title={name} stop />}
                  <button
                    type="button"
                    className="w-icon-button small"
                    title="Unlink"
                    aria-label={`Unlink ${name}`}
                    onClick={(e) => {
                      e.stopPropagation();
                      void useStore.getState().unlink(item.id, it.id);
                    }}
                  >
                    <LinkBreak size={14} aria-hidden />
                  </button>
                </span>
              </li>
            );
          })}
        </ul>
      )}
      {picking && (
        <LinkPicker
          exclude={exclude}
          onPick={(id) => void useStore.getState().link(item.id, id)}
          onClose={() => setPicking(false)}
        />
      )}
    </section>
  );
}
