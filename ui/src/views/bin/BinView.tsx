// The recycle bin: what was deleted, grouped by kind, with the days it has left.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { ArrowCounterClockwise, Trash } from "@phosphor-icons/react";
import { relativeTime } from "../../format/time";
import { useListKeys } from "../../hooks/useListKeys";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import { useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { EmptyState, PageHead } from "../../widgets/Layout";
import { KindIcon } from "../../itemlook/KindIcon";
import { BIN_DAYS, binGroups, daysLeft, itemsCount, leftText } from "./binModel";
import "./bin.css";

const fail = (error: unknown) => useStore.getState().toast(errorText(error), "error");

export function BinView() {
  const count = useStore((s) => s.items.length);
  const [entries, setEntries] = useState<Item[] | null>(null);
  const [index, setIndex] = useState(-1);
  const listRef = useRef<HTMLDivElement>(null);

  const read = useCallback(() => api.bin().then(setEntries, fail), []);
  useEffect(() => {
    void read();
  }, [read, count]);

  const groups = useMemo(() => binGroups(entries ?? []), [entries]);
  const rows = useMemo(() => groups.flatMap((g) => g.items), [groups]);
  useEffect(() => {
    if (index >= rows.length) setIndex(rows.length - 1);
  }, [rows.length, index]);

  // After a row goes, the keyboard moves on to the row now in its place (or the list), never the page.
  const [refocus, setRefocus] = useState<number | null>(null);
  useEffect(() => {
    if (refocus === null) return;
    setRefocus(null);
    const buttons = listRef.current?.querySelectorAll<HTMLButtonElement>(".bin-row .w-button");
    const next = buttons && buttons.length > 0 ? buttons[Math.min(refocus, buttons.length - 1)] : null;
    (next ?? listRef.current)?.focus();
  }, [refocus, entries]);

  const restore = async (item: Item) => {
    const at = rows.indexOf(item);
    await useStore.getState().restore(item.id);
    await read();
    setRefocus(at);
  };
  const purge = async (item: Item) => {
    const yes = await useStore.getState().confirm({
      title: `Delete ${item.title.trim() || "this item"} for good?`,
      body: "There's no getting it back after this.",
      confirm: "Delete for good",
      danger: true,
    });
    if (!yes) return;
    const at = rows.indexOf(item);
    await api.binPurge(item.id).catch(fail);
    await read();
    setRefocus(at);
  };
  const empty = async () => {
    const yes = await useStore.getState().confirm({
      title: "Empty the bin?",
      body: `${itemsCount(rows.length)} will be deleted for good.`,
      confirm: "Empty the bin",
      danger: true,
    });
    if (!yes) return;
    try {
      await api.binEmpty();
      await read();
      setRefocus(0);
      useStore.getState().toast("The bin is empty.");
    } catch (error) {
      fail(error);
    }
  };

  useListKeys({
    count: rows.length,
    index,
    setIndex,
    onOpen: (i) => void restore(rows[i]),
    onDelete: (i) => void purge(rows[i]),
    containerRef: listRef,
  });

  const now = Date.now();
  return (
    <div className="bin-view">
      <PageHead
        eyebrow="Back of house"
        title="Recycle bin"
        lede={`Anything you delete waits here for ${BIN_DAYS} days, then goes for good. Bring it back, or let it go now.`}
        actions={rows.length > 0 ? <button type="button" className="w-button danger" onClick={() => void empty()}>Empty the bin</button> : undefined}
      />
      {entries !== null && rows.length === 0 && (
        <EmptyState line="Nothing in the bin." text="Deleted notes, projects, logins, subscriptions, folders and sticky notes wait here." />
      )}
      <div className="bin-list" ref={listRef} tabIndex={-1} aria-label="Deleted items">
        {groups.map((g) => (
          <section key={g.kind} className="bin-group">
            <h2 className="bin-group-head">{g.heading}</h2>
            {g.items.map((item) => {
              const days = daysLeft(item.deletedAt, now);
              return (
                <div key={item.id} className={`bin-row${rows[index] === item ? " kb-focus" : ""}`} data-id={item.id}>
                  <KindIcon kind={item.kind} />
                  <div className="bin-row-text">
                    <div className="bin-row-title">{item.title.trim() || "Untitled"}</div>
                    <div className={`bin-row-when${days <= 3 ? " soon" : ""}`}>
                      Deleted {relativeTime(item.deletedAt, now)} · {leftText(days)}
                    </div>
                  </div>
                  <button type="button" className="w-button small" onClick={() => void restore(item)}>
                    <ArrowCounterClockwise size={14} aria-hidden /> Restore
                  </button>
                  <button type="button" className="w-icon-button" aria-label="Delete for good" title="Delete for good" onClick={() => void purge(item)}>
                    <Trash size={16} />
                  </button>
                </div>
              );
            })}
          </section>
        ))}
      </div>
    </div>
  );
}
