// The notes and sticky notes linked to a project, and new ones started here.
import { useMemo } from "react";
import { ArrowSquareOut, NoteBlank, Plus } from "@phosphor-icons/react";
import { relativeTime } from "../../format/time";
import { nextStickyColor } from "../../store/actions";
import { api } from "../../bridge/api";
import { linkedIds, useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { noteExcerpt } from "./projectModel";

async function newNoteHere(project: Item) {
  const store = useStore.getState();
  const note = await store.create({ kind: "note", title: "" });
  if (!note) return;
  await store.link(project.id, note.id);
  useStore.getState().go({ view: "notes", id: note.id, tab: "fresh" });
}

async function newStickyHere(project: Item) {
  const store = useStore.getState();
  const sticky = await store.create({
    kind: "sticky", data: { color: nextStickyColor(store.items), collapsed: false, onTop: true },
  });
  if (!sticky) return;
  await store.link(project.id, sticky.id);
  useStore.getState().go({ view: "stickies", id: sticky.id });
}

export function NotesHere({ project }: { project: Item }) {
  const items = useStore((s) => s.items);
  const links = useStore((s) => s.links);
  const here = useMemo(() => {
    const ids = new Set(linkedIds(links, project.id));
    return items
      .filter((it) => (it.kind === "note" || it.kind === "sticky") && !it.archived && ids.has(it.id))
      .sort((a, b) => b.updatedAt - a.updatedAt);
  }, [items, links, project.id]);

  return (
    <section className="p-here" aria-label="Notes & stickies here">
      <div className="w-section-head">
        <h2>Notes & stickies here<span className="w-count">{here.length}</span></h2>
        <div className="w-head-actions">
          <button type="button" className="w-button small" onClick={() => void newNoteHere(project)}><Plus size={13} aria-hidden /> New note here</button>
          <button type="button" className="w-button small" onClick={() => void newStickyHere(project)}><Plus size={13} aria-hidden /> New sticky here</button>
        </div>
      </div>
      {here.length === 0 ? (
        <p className="p-muted">Nothing pinned to this station yet. A note or sticky you start here stays linked to it.</p>
      ) : (
        <ul className="p-here-grid">
          {here.map((it) => {
            const excerpt = noteExcerpt(it.body);
            const sticky = it.kind === "sticky";
            return (
              <li key={it.id} className={`p-here-card${sticky ? ` sticky c-${String(it.data?.color ?? "butter")}` : ""}`}>
                <button
                  type="button"
                  className="p-here-open"
                  onClick={() => useStore.getState().go(sticky ? { view: "stickies", id: it.id } : { view: "notes", id: it.id })}
                >
                  <span className="p-here-title">{it.title.trim() || (sticky ? "Sticky note" : "Untitled")}</span>
                  <span className="p-here-excerpt">{excerpt || (sticky ? "Blank sticky" : "Empty note")}</span>
                  <span className="p-muted">{relativeTime(it.updatedAt)}</span>
                </button>
                {sticky && (
                  <button
                    type="button"
                    className="w-icon-button small"
                    aria-label="Pop out"
                    title="Pop out into its own window"
                    onClick={() => void useStore.getState().runWithToast(() => api.stickyOpen(it.id))}
                  >
                    <ArrowSquareOut size={14} />
                  </button>
                )}
              </li>
            );
          })}
          <li className="p-here-card new">
            <button type="button" className="p-here-open" onClick={() => void newNoteHere(project)}>
              <NoteBlank size={18} aria-hidden /> <span className="p-here-title">Note</span>
            </button>
          </li>
        </ul>
      )}
    </section>
  );
}
