// The sticky board: every note as a leaning card, with pin and colour filters.
import { useEffect, useMemo, useRef, useState } from "react";
import { useListKeys } from "../../hooks/useListKeys";
import { newSticky } from "../../store/actions";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import { useStore } from "../../store/store";
import type { ItemInput } from "../../store/types";
import { EmptyState, PageHead } from "../../widgets/Layout";
import { StickyCard, focusStickyField } from "./StickyCard";
import { STICKY_COLOR_NAMES, type StickyColor, boardNotes, colorsInUse, filterNotes } from "./stickyData";
import "./stickies.css";

export function popOut(id: string): void {
  api.stickyOpen(id).catch((error) => useStore.getState().toast(errorText(error), "error"));
}

export function StickiesView() {
  const items = useStore((s) => s.items);
  const route = useStore((s) => s.route);
  const notes = useMemo(() => boardNotes(items), [items]);
  const colors = useMemo(() => colorsInUse(notes), [notes]);
  const [pinnedOnly, setPinnedOnly] = useState(false);
  const [color, setColor] = useState<StickyColor | null>(null);
  const shown = useMemo(() => filterNotes(notes, pinnedOnly, colors.length > 1 ? color : null), [notes, pinnedOnly, color, colors]);
  const [focusId, setFocusId] = useState<string | null>(null);
  const [index, setIndex] = useState(-1);
  const gridRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!route.id) return;
    setFocusId(route.id);
    setPinnedOnly(false);
    setColor(null);
    useStore.getState().replace({ view: "stickies" });
  }, [route.id]);

  const patch = (id: string, p: ItemInput) => void useStore.getState().update(id, p, { quiet: true });
  const remove = (id: string) => void useStore.getState().remove(id);

  useListKeys({
    count: shown.length,
    index,
    setIndex,
    onOpen: (i) => focusStickyField(shown[i].id, "title"),
    onEdit: (i) => focusStickyField(shown[i].id, "body"),
    onDelete: (i) => remove(shown[i].id),
    containerRef: gridRef,
  });

  const newButton = <button type="button" className="w-button primary" onClick={() => void newSticky()}>New sticky</button>;
  return (
    <div className="stickies-view">
      <PageHead
        eyebrow="On the pass"
        title="Sticky notes"
        lede="Small reminders that stay in sight. Pop one out and it floats above everything else."
        actions={notes.length > 0 ? newButton : undefined}
      />
      {notes.length === 0 ? (
        <EmptyState line="Nothing stuck up yet." text="For the things you'd otherwise write on the back of your hand." actions={newButton} />
      ) : (
        <>
          <div className="stickies-filters" role="toolbar" aria-label="Filters">
            <button type="button" className="stickies-chip" aria-pressed={!pinnedOnly} onClick={() => setPinnedOnly(false)}>All · {notes.length}</button>
            <button type="button" className="stickies-chip" aria-pressed={pinnedOnly} onClick={() => setPinnedOnly(true)}>
              Pinned · {notes.filter((n) => n.pinned).length}
            </button>
            {colors.length > 1 && colors.map((c) => (
              <button
                key={c}
                type="button"
                className="sticky-swatch filter"
                data-color={c}
                aria-label={STICKY_COLOR_NAMES[c]}
                title={STICKY_COLOR_NAMES[c]}
                aria-pressed={color === c}
                onClick={() => setColor(color === c ? null : c)}
              />
            ))}
          </div>
          {shown.length === 0 ? (
            <EmptyState line="No notes match." />
          ) : (
            <div className="stickies-board" ref={gridRef}>
              {shown.map((n, i) => (
                <StickyCard
                  key={n.id}
                  item={n}
                  autofocus={n.id === focusId}
                  className={i === index ? "kb-focus" : undefined}
                  onPatch={(p) => patch(n.id, p)}
                  onRemove={() => remove(n.id)}
                  onPopOut={() => popOut(n.id)}
                />
              ))}
            </div>
          )}
        </>
      )}
    </div>
  );
}
