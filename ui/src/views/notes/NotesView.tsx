// The notebook: the list of notes on the left, the selected note on the right.
import { useDeferredValue, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { shortAge } from "../../format/time";
import { useListKeys } from "../../hooks/useListKeys";
import { newNote } from "../../store/actions";
import { useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { askDeleteNote, focusNoteTitle, focusNoteWriter, NoteEditor } from "./NoteEditor";
import { noteRowFacts, notesOf, rankNotes, selectedNote, tagChips, warmSearch } from "./noteList";
import "./notes.css";

export const ROW_HEIGHT = 64;
const OVERSCAN = 8;

const noteRowId = (id: string) => `note-row-${id}`;

function NoteRow({ note, selected, focused, top }: { note: Item; selected: boolean; focused: boolean; top: number }) {
  const facts = noteRowFacts(note);
  return (
    <div
      role="option"
      aria-selected={selected}
      className={`note-row${selected ? " selected" : ""}${focused ? " kb-focus" : ""}`}
      style={{ top, height: ROW_HEIGHT }}
      id={noteRowId(note.id)}
      data-id={note.id}
      onClick={() => useStore.getState().replace({ view: "notes", id: note.id })}
    >
      <div className="note-row-head">
        {note.pinned && <span className="pin-mark" title="Pinned" aria-label="Pinned">●</span>}
        <span className="note-row-title" dir="auto">{note.title.trim() || "Untitled"}</span>
        <span className="note-row-age">{shortAge(note.updatedAt)}</span>
      </div>
      <div className="note-row-sub">
        {facts.tasks && <span className="note-row-tasks">{facts.tasks.done}/{facts.tasks.total}</span>}
        <span className="note-row-line" dir="auto">{facts.line}</span>
      </div>
    </div>
  );
}

/** The height from the view's top to the window's bottom, so the two panes scroll on their own. */
function useFillHeight(ref: { current: HTMLElement | null }): number | null {
  const [height, setHeight] = useState<number | null>(null);
  useLayoutEffect(() => {
    const measure = () => {
      const el = ref.current;
      if (el) setHeight(Math.max(320, window.innerHeight - el.getBoundingClientRect().top));
    };
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [ref]);
  return height;
}

export function NotesView() {
  const items = useStore((s) => s.items);
  const route = useStore((s) => s.route);
  const [search, setSearch] = useState("");
  const [tag, setTag] = useState<string | null>(null);
  const query = search;
  const notes = useMemo(() => notesOf(items), [items]);
  useEffect(() => warmSearch(notes), [notes]);
  const chips = useMemo(() => tagChips(notes), [notes]);
  const list = useMemo(() => rankNotes(notes, query, tag), [notes, query, tag]);
  const note = selectedNote(list, route.id);
  const index = note ? list.indexOf(note) : -1;
  // The list answers each keystroke first; the note beside it follows a moment later.
  const shown = useDeferredValue(note);

  // A new note must show even while a search or a tag would hide it.
  const freshId = route.tab === "fresh" ? route.id : undefined;
  useEffect(() => {
    if (!freshId) return;
    setSearch("");
    setTag(null);
  }, [freshId]);

  const viewRef = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const height = useFillHeight(viewRef);
  const [scroll, setScroll] = useState({ top: 0, height: 800 });

  // The editor follows the selection a moment late: a key that focuses part of it waits until the
  // editor on screen is the selected note's, or the focus lands in one about to be replaced.
  const [focusAsk, setFocusAsk] = useState<{ id: string; part: "title" | "writer" } | null>(null);
  useEffect(() => {
    if (!focusAsk) return;
    if (note?.id !== focusAsk.id) {
      setFocusAsk(null);
      return;
    }
    if (shown?.id !== focusAsk.id) return;
    if (focusAsk.part === "title") focusNoteTitle();
    else focusNoteWriter();
    setFocusAsk(null);
  }, [focusAsk, note, shown]);

  const { armed } = useListKeys({
    count: list.length,
    index,
    setIndex: (i) => useStore.getState().replace({ view: "notes", id: list[i].id }),
    onOpen: (i) => setFocusAsk({ id: list[i].id, part: "title" }),
    onEdit: (i) => setFocusAsk({ id: list[i].id, part: "writer" }),
    onDelete: (i) => void askDeleteNote(list[i]),
    containerRef: listRef,
    searchRef,
  });

  // Rows are drawn only where the list is scrolled to; keep the keyboard's row in view.
  useEffect(() => {
    const el = listRef.current;
    if (!armed || !el || index < 0) return;
    const top = index * ROW_HEIGHT;
    if (top < el.scrollTop) el.scrollTop = top;
    else if (top + ROW_HEIGHT > el.scrollTop + el.clientHeight) el.scrollTop = top + ROW_HEIGHT - el.clientHeight;
  }, [armed, index]);

  // Before the view has its height the list is as tall as all its rows; never draw more than a window.
  const viewport = (el: HTMLElement) => Math.min(el.clientHeight || window.innerHeight, window.innerHeight);
  useLayoutEffect(() => {
    const el = listRef.current;
    if (el) setScroll({ top: el.scrollTop, height: viewport(el) });
  }, [height]);

  const first = Math.max(0, Math.floor(scroll.top / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(list.length, Math.ceil((scroll.top + scroll.height) / ROW_HEIGHT) + OVERSCAN);

  return (
    <div className="notes-view" ref={viewRef} style={height ? { height } : undefined}>
      <aside className="notes-side">
        <div className="view-head notes-head">
          <h1>Notes</h1>
          <button type="button" className="accent-button" title="New note (Ctrl N)" onClick={() => void newNote()}>New</button>
        </div>
        <input
          ref={searchRef}
          className="notes-search"
          type="search"
          value={search}
          placeholder="Search notes"
          aria-label="Search notes"
          onChange={(e) => setSearch(e.target.value)}
        />
        {chips.length > 0 && (
          <div className="tag-chips">
            {chips.map((c) => (
              <button
                key={c.tag}
                type="button"
                className={`tag-chip${tag === c.tag ? " on" : ""}`}
                aria-pressed={tag === c.tag}
                onClick={() => setTag(tag === c.tag ? null : c.tag)}
              >
                #{c.tag} <span className="count">{c.count}</span>
              </button>
            ))}
          </div>
        )}
        <div
          ref={listRef}
          className="notes-list"
          role="listbox"
          aria-label="Notes"
          aria-activedescendant={note && index >= first && index < last ? noteRowId(note.id) : undefined}
          tabIndex={0}
          onScroll={(e) => setScroll({ top: e.currentTarget.scrollTop, height: viewport(e.currentTarget) })}
        >
          {list.length === 0 ? (
            <p className="quiet-text notes-empty">{notes.length ? "No notes match." : "No notes yet."}</p>
          ) : (
            <div className="notes-rows" style={{ height: list.length * ROW_HEIGHT }}>
              {list.slice(first, last).map((n, i) => (
                <NoteRow
                  key={n.id}
                  note={n}
                  top={(first + i) * ROW_HEIGHT}
                  selected={n === note}
                  focused={armed && n === note}
                />
              ))}
            </div>
          )}
        </div>
      </aside>
      <section className="notes-main">
        {shown ? (
          <NoteEditor key={shown.id} note={shown} fresh={route.tab === "fresh" && route.id === shown.id} onLeave={() => listRef.current?.focus()} />
        ) : (
          <div className="empty-state notes-clean">
            <h2>A clean sheet.</h2>
            <button type="button" className="accent-button" onClick={() => void newNote()}>Start a note</button>
            <p className="quiet-text">
              Notes are Markdown. Write <code>[[Title]]</code> to link to any note, project, folder or login by name.
            </p>
          </div>
        )}
      </section>
    </div>
  );
}
