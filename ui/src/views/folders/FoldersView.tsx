// Folder shortcuts as cards, with their branch, a missing mark and open-here buttons.
import { useEffect, useMemo, useRef, useState } from "react";
import { DotsThree, PushPin } from "@phosphor-icons/react";
import { shortAge } from "../../format/time";
import { useListKeys } from "../../hooks/useListKeys";
import { linkFolder } from "../../store/actions";
import { itemPath } from "../../store/itemEdits";
import { useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { ItemIcon } from "../../itemlook/IconLook";
import { FireMini } from "../../widgets/FireBar";
import { EmptyState, PageHead } from "../../widgets/Layout";
import { KindIcon } from "../../itemlook/KindIcon";
import { fileManagerName } from "../../widgets/launch";
import { FolderDetail, askRemoveShortcut } from "./FolderDetail";
import { folderTitle, orderShortcuts, shortcutsOf, showsFilter, shorten } from "./folderModel";
import { usePathFacts } from "./usePathFacts";
import "./folders.css";

const STAGGER_CAP = 10;

export function FoldersView() {
  const items = useStore((s) => s.items);
  const route = useStore((s) => s.route);
  const platform = useStore((s) => s.platform);
  const shortcuts = useMemo(() => shortcutsOf(items), [items]);
  const paths = useMemo(() => shortcuts.map(itemPath).filter((p): p is string => p !== null), [shortcuts]);
  const facts = usePathFacts(paths);
  const [query, setQuery] = useState("");
  const filtering = showsFilter(shortcuts.length);
  const list = useMemo(() => orderShortcuts(shortcuts, filtering ? query : ""), [shortcuts, query, filtering]);
  const [openId, setOpenId] = useState<string | null>(null);
  const [index, setIndex] = useState(-1);
  const gridRef = useRef<HTMLDivElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!route.id) return;
    setOpenId(route.id);
    useStore.getState().replace({ view: "folders" });
  }, [route.id]);

  useListKeys({
    count: list.length,
    index,
    setIndex,
    onOpen: (i) => setOpenId(list[i].id),
    onDelete: (i) => void askRemoveShortcut(list[i]),
    containerRef: gridRef,
    searchRef,
    enabled: openId === null,
  });

  const open = openId ? shortcuts.find((s) => s.id === openId) ?? null : null;
  const existsOf = (it: Item) => {
    const p = itemPath(it);
    const f = p ? facts.get(p) : undefined;
    return { path: p, facts: f, missing: f ? !f.exists : false };
  };
  const linkButton = <button type="button" className="w-button primary" onClick={() => void linkFolder()}>Link a folder</button>;

  return (
    <div className="folders-view">
      <PageHead
        eyebrow="Pantry shelves"
        title="Folders"
        lede="Shortcuts to the places on disk you keep going back to. Drop a folder anywhere on this window to add it."
        actions={shortcuts.length > 0 ? linkButton : undefined}
      />
      {shortcuts.length === 0 ? (
        <EmptyState
          line="The pantry's bare."
          text={`Downloads, invoices, a scratch drive: link it once, then open it in ${fileManagerName(platform)}, a terminal, VS Code or Claude from anywhere with Ctrl K.`}
          actions={linkButton}
        />
      ) : (
        <>
          {filtering && (
            <input ref={searchRef} className="folders-filter" type="search" placeholder="Filter folders" aria-label="Filter folders" value={query} onChange={(e) => setQuery(e.target.value)} />
          )}
          <div className="folders-grid" ref={gridRef}>
            {list.map((it, i) => {
              const { path, facts: f, missing } = existsOf(it);
              const title = folderTitle(it);
              return (
                <article
                  key={it.id}
                  className={`folder-card${missing ? " missing" : ""}${i === index ? " kb-focus" : ""}`}
                  data-id={it.id}
                  style={{ animationDelay: `${Math.min(i, STAGGER_CAP) * 30}ms` }}
                >
                  <div className="folder-card-head">
                    <ItemIcon item={it} size={20} fallback={<KindIcon kind="folder" size={20} />} />
                    {it.pinned && <PushPin size={12} weight="fill" className="folder-pin" aria-label="Pinned" />}
                    <button type="button" className="folder-card-title" onClick={() => setOpenId(it.id)}>{title}</button>
                    {missing && <span className="folder-missing">Missing</span>}
                    <button type="button" className="w-icon-button small" aria-label={`Options for ${title}`} title="Folder options" onClick={() => setOpenId(it.id)}>
                      <DotsThree size={16} />
                    </button>
                  </div>
                  <div className="folder-card-path">{path ? shorten(path, 160) : "No path"}</div>
                  <div className="folder-card-foot">
                    <span className="folder-card-meta">{f?.gitBranch ? `⎇ ${f.gitBranch}` : shortAge(it.updatedAt)}</span>
                    {path && !missing && <FireMini path={path} title={title} />}
                  </div>
                </article>
              );
            })}
          </div>
        </>
      )}
      {open && <FolderDetail key={open.id} item={open} exists={!existsOf(open).missing} onClose={() => setOpenId(null)} />}
    </div>
  );
}
