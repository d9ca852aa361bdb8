// The writer of notes and canvas cards: Markdown in a text area, with a slash
// menu of commands, a link menu after "[[", and linking of selected words.
import {
  type KeyboardEvent, type Ref, useEffect, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState,
} from "react";
import { createPortal } from "react-dom";
import { editField } from "../../keys/textUndo";
import { displayTitle, itemSubLine, kindLabels } from "../../markdown/itemWords";
import { kindGlyph } from "../../markdown/kindGlyphs";
import { linkTrigger, slashTrigger, type Trigger } from "../../markdown/triggers";
import { isLive, linkSelection } from "../../markdown/wikiLinks";
import { useStore } from "../../store/store";
import { caretBox } from "../../widgets/caretBox";
import { usePendingCaret, useGrow, withSpaces } from "../../widgets/PlainWriter";
import {
  applyLink, applySlash, type Edit, type LinkRow, linkRows, type SlashCommand, slashRows,
} from "./writerMenus";

export interface RichWriterProps {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  onBlur?: () => void;
  label?: string;
  itemId?: string;
  /** Escape without a menu: the writer hands the keyboard back (no keyboard trap). */
  onEscape?: () => void;
  ref?: Ref<HTMLTextAreaElement | null>;
}

type Menu =
  | { type: "slash"; trigger: Trigger; rows: SlashCommand[] }
  | { type: "link"; trigger: Trigger; rows: LinkRow[] };

const MENU_GAP = 6;
const EDGE = 8;

export const LINK_REFUSED = "Choose a short phrase without brackets, line breaks or vertical bars.";
// A paste that would take a note past this many characters is refused before the engine takes it in.
export const PASTE_MAX = 1_000_000;
export const PASTE_REFUSED = "That paste would make the note longer than a million characters, so it wasn't added. Split it over a few notes.";

/** Whether a paste of `text` over the area's selection keeps the note within PASTE_MAX. */
export function pasteFits(area: HTMLTextAreaElement, text: string): boolean {
  return area.value.length - (area.selectionEnd - area.selectionStart) + text.length <= PASTE_MAX;
}

function Glyph({ kind }: { kind: string }) {
  return <span className="menu-glyph" aria-hidden="true" dangerouslySetInnerHTML={{ __html: kindGlyph(kind, 15) }} />;
}

export function RichWriter({ value, onChange, placeholder, onBlur, label, itemId, onEscape, ref }: RichWriterProps) {
  const area = useRef<HTMLTextAreaElement>(null);
  useImperativeHandle(ref, () => area.current as HTMLTextAreaElement, []);
  useGrow(area, value);
  const setCaret = usePendingCaret(area, value);
  const items = useStore((s) => s.items);

  const [trigger, setTrigger] = useState<{ type: "slash" | "link"; trigger: Trigger } | null>(null);
  const [highlight, setHighlight] = useState(0);
  const [place, setPlace] = useState<{ left: number; top: number; caretTop: number } | null>(null);
  const dismissedAt = useRef<number | null>(null);
  const [selection, setSelection] = useState<{ start: number; end: number } | null>(null);
  const [barHidden, setBarHidden] = useState(false);
  const menuRef = useRef<HTMLDivElement>(null);
  const [menuTop, setMenuTop] = useState<number | null>(null);

  const menu: Menu | null = useMemo(() => {
    if (!trigger) return null;
    if (trigger.type === "slash") {
      const rows = slashRows(trigger.trigger.query);
      return rows.length ? { type: "slash", trigger: trigger.trigger, rows } : null;
    }
    return { type: "link", trigger: trigger.trigger, rows: linkRows(items, trigger.trigger.query, itemId) };
  }, [trigger, items, itemId]);

  /** Looks for a menu at the caret, after each change, click or caret key. */
  const look = (text: string) => {
    const el = area.current;
    if (!el) return;
    const { selectionStart: s, selectionEnd: e } = el;
    setSelection(s !== e ? { start: s, end: e } : null);
    if (s !== e) setBarHidden(false);
    let found: { type: "slash" | "link"; trigger: Trigger } | null = null;
    if (s === e) {
      const link = linkTrigger(text, s);
      const slash = link ? null : slashTrigger(text, s);
      if (link) found = { type: "link", trigger: link };
      else if (slash && slashRows(slash.query).length) found = { type: "slash", trigger: slash };
    }
    // A dismissed menu stays shut while the caret stays on its trigger; leaving it forgets that.
    if (!found) dismissedAt.current = null;
    else if (found.trigger.start === dismissedAt.current) found = null;
    if (!found) {
      setTrigger(null);
      return;
    }
    const same = trigger && trigger.type === found.type && trigger.trigger.start === found.trigger.start;
    if (!same) {
      setHighlight(0);
      const box = caretBox(el, s);
      setPlace({ left: box.left, top: box.bottom + MENU_GAP, caretTop: box.top });
      setMenuTop(null);
    }
    setTrigger(found);
  };

  // Keep the menu inside the window: above the caret when it would reach the bottom.
  useLayoutEffect(() => {
    const el = menuRef.current;
    if (!el || !place) return;
    const height = el.offsetHeight;
    const top = place.top + height > window.innerHeight - EDGE ? Math.max(EDGE, place.caretTop - MENU_GAP - height) : place.top;
    if (top !== menuTop) setMenuTop(top);
  });

  useEffect(() => {
    menuRef.current?.querySelector(".menu-row.active")?.scrollIntoView?.({ block: "nearest" });
  }, [highlight, menu]);

  const apply = (edit: Edit) => {
    setCaret(edit.caret);
    // Made as the engine's own edit where it can be, so Ctrl Z takes it back like typing.
    const el = area.current;
    if (!el || !editField(el, edit.text)) onChange(edit.text);
    // The next look runs on the new text once it is on screen.
    requestLook.current = edit.text;
  };
  const requestLook = useRef<string | null>(null);
  useLayoutEffect(() => {
    if (requestLook.current === null || requestLook.current !== value) return;
    requestLook.current = null;
    look(value);
  });

  const take = async (index: number) => {
    const el = area.current;
    if (!menu || !el) return;
    const caret = el.selectionStart;
    const { start } = menu.trigger;
    if (menu.type === "slash") {
      const command = menu.rows[index];
      if (command) apply(applySlash(value, start, caret, command.id));
      return;
    }
    const row = menu.rows[index];
    if (!row) return;
    setTrigger(null);
    let target = "item" in row ? row.item : null;
    if ("create" in row) target = await useStore.getState().create({ kind: "note", title: row.create });
    if (!target) return;
    const current = area.current?.value ?? value;
    apply(applyLink(current, start, caret, target, useStore.getState().items));
    area.current?.focus();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (menu) {
      const count = menu.rows.length;
      if (e.key === "ArrowDown" || e.key === "ArrowUp") {
        e.preventDefault();
        setHighlight((h) => (h + (e.key === "ArrowDown" ? 1 : count - 1)) % count);
        return;
      }
      if (e.key === "Enter" || e.key === "Tab") {
        e.preventDefault();
        void take(highlight);
        return;
      }
      if (e.key === "Escape") {
        e.preventDefault();
        e.stopPropagation();
        dismissedAt.current = menu.trigger.start;
        setTrigger(null);
        return;
      }
    }
    // Shift Tab moves the focus back as anywhere else; only Tab writes.
    if (e.key === "Tab" && !e.shiftKey && !e.ctrlKey && !e.metaKey && !e.altKey) {
      e.preventDefault();
      apply(withSpaces(e.currentTarget));
      return;
    }
    if (e.key === "Escape" && onEscape && !e.defaultPrevented) {
      e.preventDefault();
      onEscape();
    }
  };

  const linkWords = (noteId: string) => {
    const note = items.find((it) => it.id === noteId);
    if (!note || !selection) return;
    const next = linkSelection(value, selection.start, selection.end, note);
    if (next === null) {
      useStore.getState().toast(LINK_REFUSED);
      return;
    }
    const edit = { text: next, caret: next.length - (value.length - selection.end) };
    setSelection(null);
    apply(edit);
  };

  const notes = useMemo(
    () => items.filter((it) => it.kind === "note" && isLive(it) && it.id !== itemId),
    [items, itemId],
  );

  return (
    <div className="rich-writer">
      <textarea
        ref={area}
        className="writer"
        dir="auto"
        value={value}
        placeholder={placeholder}
        aria-label={label}
        onChange={(e) => {
          onChange(e.target.value);
          look(e.target.value);
        }}
        onClick={(e) => look(e.currentTarget.value)}
        onSelect={(e) => {
          const { selectionStart: s, selectionEnd: t } = e.currentTarget;
          setSelection(s !== t ? { start: s, end: t } : null);
        }}
        onKeyUp={(e) => {
          if (["ArrowLeft", "ArrowRight", "Home", "End"].includes(e.key)) look(e.currentTarget.value);
        }}
        onKeyDown={onKeyDown}
        onPaste={(e) => {
          // The clipboard keeps the text and the note stays as it was.
          if (pasteFits(e.currentTarget, e.clipboardData.getData("text/plain"))) return;
          e.preventDefault();
          useStore.getState().toast(PASTE_REFUSED);
        }}
        onBlur={() => {
          setTrigger(null);
          onBlur?.();
        }}
      />
      {selection && !barHidden && (
        <div className="link-words-bar">
          <label>
            Link selected words to{" "}
            <select
              value=""
              onChange={(e) => linkWords(e.target.value)}
            >
              <option value="">Choose a note</option>
              {notes.map((n) => (
                <option key={n.id} value={n.id}>{n.title.trim() || "Untitled"}</option>
              ))}
            </select>
          </label>
          <button type="button" className="quiet-button" onClick={() => setBarHidden(true)}>Dismiss</button>
        </div>
      )}
      {/* On the body: a zoomed canvas would otherwise carry the menu with its own transform. */}
      {menu && place && createPortal(
        <div
          ref={menuRef}
          className="slash-menu"
          role="listbox"
          aria-label={menu.type === "slash" ? "Commands" : "Link to"}
          style={{
            left: Math.max(EDGE, Math.min(place.left, window.innerWidth - EDGE - 320)),
            top: menuTop ?? place.top,
          }}
          onMouseDown={(e) => e.preventDefault()}
        >
          {menu.type === "slash"
            ? menu.rows.map((c, i) => (
                <div
                  key={c.id}
                  role="option"
                  aria-selected={i === highlight}
                  className={`menu-row${i === highlight ? " active" : ""}`}
                  onMouseEnter={() => setHighlight(i)}
                  onClick={() => void take(i)}
                >
                  <span className="menu-label">{c.label}</span>
                  <span className="menu-hint">{c.hint}</span>
                </div>
              ))
            : menu.rows.map((row, i) => (
                <div
                  key={"item" in row ? row.item.id : "create"}
                  role="option"
                  aria-selected={i === highlight}
                  className={`menu-row${i === highlight ? " active" : ""}`}
                  onMouseEnter={() => setHighlight(i)}
                  onClick={() => void take(i)}
                >
                  {"item" in row ? (
                    <>
                      <Glyph kind={row.item.kind} />
                      <span className="menu-label">{displayTitle(row.item)}</span>
                      <span className="menu-hint">{`${kindLabels[row.item.kind]} · ${itemSubLine(row.item)}`}</span>
                    </>
                  ) : (
                    <>
                      <Glyph kind="note" />
                      <span className="menu-label">{`Create note “${row.create}”`}</span>
                      <span className="menu-hint">New note, linked here</span>
                    </>
                  )}
                </div>
              ))}
        </div>,
        document.body,
      )}
    </div>
  );
}
