// One note: title, tags, and the body written, read or laid out on a canvas.
import { useEffect, useReducer, useRef, useState } from "react";
import { relativeTime } from "../../format/time";
import { MarkdownView } from "../../markdown/MarkdownView";
import { syncWikiLinks } from "../../markdown/sync";
import { useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { moveInMenu, useDismiss } from "../../widgets/hooks";
import { LinkedSection } from "../../widgets/LinkedSection";
import { NoteCanvas } from "./canvas/NoteCanvas";
import { MentionedIn } from "../../widgets/MentionedIn";
import { RichWriter } from "./RichWriter";
import { TagEditor } from "../../widgets/TagEditor";
import { chordKey } from "../../keys/keyNames";
import { type DebouncedSave, useDebouncedSave } from "../../widgets/useDebouncedSave";
import { useStoredText } from "../../widgets/useStoredText";

export type NoteMode = "write" | "read" | "canvas";

export const TITLE_SAVE_MS = 450;
export const BODY_SAVE_MS = 600;

export function firstMode(note: Item, fresh: boolean): NoteMode {
  const hasCanvas = typeof note.data?.canvas === "object" && note.data.canvas !== null;
  if (hasCanvas && !fresh) return "canvas";
  if (fresh || note.body.trim() === "") return "write";
  return "read";
}

export async function askDeleteNote(note: Item): Promise<boolean> {
  const store = useStore.getState();
  const yes = await store.confirm({
    title: `Delete “${note.title.trim() || "Untitled"}”?`,
    body: "The note moves to the bin, where you can restore it.",
    confirm: "Delete note",
    danger: true,
  });
  if (!yes) return false;
  await useStore.getState().remove(note.id);
  useStore.getState().replace({ view: "notes" });
  return true;
}

export function focusNoteTitle(): void {
  document.querySelector<HTMLInputElement>(".note-title-input")?.focus();
}

/** The writer when it is on screen, else the title. */
export function focusNoteWriter(): void {
  const writer = document.querySelector<HTMLTextAreaElement>(".note-sheet .rich-writer textarea");
  if (writer) writer.focus();
  else focusNoteTitle();
}

const WRITER_PLACEHOLDER = "Start writing… Markdown works, / opens commands, and [[Title]] links to anything.";

export function NoteEditor({ note, fresh, onLeave }: { note: Item; fresh: boolean; onLeave?: () => void }) {
  const id = note.id;
  const [title, setTitle] = useState(note.title);
  const [body, setBody] = useState(note.body);
  const [mode, setMode] = useState<NoteMode>(() => firstMode(note, fresh));
  const [moreOpen, setMoreOpen] = useState(false);
  const titleRef = useRef<HTMLInputElement>(null);
  const writerRef = useRef<HTMLTextAreaElement>(null);
  const focusWriterNext = useRef(false);
  const moreRef = useRef<HTMLDivElement>(null);
  const moreButton = useRef<HTMLButtonElement>(null);
  const moreMenu = useRef<HTMLDivElement>(null);
  useDismiss(moreOpen, () => {
    setMoreOpen(false);
    // Escape from inside the menu gives the keyboard back to its button.
    if (moreMenu.current?.contains(document.activeElement)) moreButton.current?.focus();
  }, moreRef);
  // The keyboard goes into the menu as it opens.
  useEffect(() => {
    if (moreOpen) moreMenu.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  }, [moreOpen]);
  // "Saved · 3m ago" moves on by itself.
  const [, tick] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    const timer = setInterval(tick, 30_000);
    return () => clearInterval(timer);
  }, []);

  // The store rewrites the links to a renamed note in every note that names it.
  const titleSave = useDebouncedSave<string>((value) => {
    void useStore.getState().update(id, { title: value }, { quiet: true });
  }, TITLE_SAVE_MS);
  const bodySave: DebouncedSave<string> = useDebouncedSave<string>((value) => {
    storedBody.guard(value, (text) => {
      void useStore.getState().update(id, { body: text }, { quiet: true }).then((ok) => {
        if (ok) void syncWikiLinks(id, text);
      });
    });
  }, BODY_SAVE_MS);
  const storedBody = useStoredText(id, note.body, body, setBody, () => bodySave);

  useEffect(() => {
    if (fresh) titleRef.current?.focus();
  }, [fresh]);

  useEffect(() => {
    if (mode === "write" && focusWriterNext.current) {
      focusWriterNext.current = false;
      writerRef.current?.focus();
    }
  }, [mode]);

  const switchMode = (next: NoteMode) => {
    bodySave.flush();
    setMode(next);
  };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.shiftKey || e.altKey || chordKey(e) !== "e") return;
      e.preventDefault();
      bodySave.flush();
      setMode((m) => (m === "write" ? "read" : "write"));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [bodySave]);

  const onTick = (next: string) => {
    setBody(next);
    void useStore.getState().update(id, { body: next }, { quiet: true });
  };

  return (
    <article className="note-editor" data-mode={mode}>
      <div className="note-toolbar">
        <span className="note-saved">Saved · {relativeTime(note.updatedAt)}</span>
        <div className="segmented" role="group" aria-label="Mode">
          <button type="button" aria-pressed={mode === "write"} title="Ctrl E" onClick={() => switchMode("write")}>Write</button>
          <button type="button" aria-pressed={mode === "read"} title="Ctrl E" onClick={() => switchMode("read")}>Read</button>
          <button type="button" aria-pressed={mode === "canvas"} onClick={() => switchMode("canvas")}>Canvas</button>
        </div>
        <span className="toolbar-gap" />
        <button
          type="button"
          className="quiet-button"
          aria-pressed={note.pinned}
          onClick={() => void useStore.getState().update(id, { pinned: !note.pinned })}
        >
          {note.pinned ? "Unpin" : "Pin to sidebar"}
        </button>
        <div className="more-menu" ref={moreRef}>
          <button
            ref={moreButton}
            type="button"
            className="quiet-button"
            aria-haspopup="menu"
            aria-expanded={moreOpen}
            onClick={() => setMoreOpen(!moreOpen)}
            onKeyDown={(e) => {
              if (e.key !== "ArrowDown" && e.key !== "ArrowUp") return;
              e.preventDefault();
              setMoreOpen(true);
            }}
          >
            More
          </button>
          {moreOpen && (
            <div
              ref={moreMenu}
              className="more-popover"
              role="menu"
              aria-label="More"
              onKeyDown={(e) => {
                if (moveInMenu(e, moreMenu.current)) return;
                if (e.key === "Tab") setMoreOpen(false);
              }}
            >
              <button
                type="button"
                role="menuitem"
                className="danger-text"
                onClick={() => {
                  setMoreOpen(false);
                  void askDeleteNote({ ...note, title });
                }}
              >
                Delete note
              </button>
            </div>
          )}
        </div>
      </div>

      <div className="note-sheet">
        <input
          ref={titleRef}
          className="note-title-input"
          dir="auto"
          value={title}
          placeholder="Untitled"
          aria-label="Title"
          onChange={(e) => {
            setTitle(e.target.value);
            titleSave.schedule(e.target.value);
          }}
          onBlur={() => titleSave.flush()}
          onKeyDown={(e) => {
            // Escape hands the keyboard back to the list the note was opened from.
            if (e.key === "Escape" && onLeave) {
              e.preventDefault();
              titleSave.flush();
              onLeave();
              return;
            }
            if (e.key !== "Enter") return;
            e.preventDefault();
            titleSave.flush();
            focusWriterNext.current = true;
            if (mode === "write") {
              focusWriterNext.current = false;
              writerRef.current?.focus();
            } else setMode("write");
          }}
        />
        <TagEditor tags={note.tags} onChange={(tags) => void useStore.getState().update(id, { tags })} />

        {mode === "write" && (
          <RichWriter
            ref={writerRef}
            value={body}
            label="Note"
            placeholder={WRITER_PLACEHOLDER}
            itemId={id}
            onChange={(value) => {
              setBody(value);
              bodySave.schedule(value);
            }}
            onBlur={() => bodySave.flush()}
            onEscape={() => titleRef.current?.focus()}
          />
        )}
        {mode === "read" && (body.trim() === ""
          ? <p className="quiet-text nothing-yet">Nothing written yet.</p>
          : <MarkdownView source={body} onToggle={onTick} className="note-read" />)}
        {mode === "canvas" && <NoteCanvas note={note} />}

        {mode !== "canvas" && (
          <>
            <LinkedSection item={note} />
            <MentionedIn item={note} />
          </>
        )}
      </div>
    </article>
  );
}
