// The custom style sheet: saved a moment after the last change and at once on leaving the field.
import { useLayoutEffect, useRef, useState } from "react";
import { CUSTOM_CSS_MAX } from "../../../../look/normalize";
import { useStore } from "../../../../store/store";
import { CSS_PLACEHOLDER, CSS_SAVE_MS, CSS_VARIABLES, cssCounts, insertVariable } from "../../lookLogic";
import { useLookText } from "./useLookText";

const FIELD_ID = "set-css-field";

export function CustomCss() {
  const css = useLookText("customCss", CSS_SAVE_MS);
  const { text, stored, edit } = css;

  const area = useRef<HTMLTextAreaElement>(null);
  const [caret, setCaret] = useState<{ at: number; round: number } | null>(null);
  useLayoutEffect(() => {
    const el = area.current;
    if (!caret || !el) return;
    el.focus();
    el.setSelectionRange(caret.at, caret.at);
  }, [caret]);
  const insert = (name: string) => {
    const el = area.current;
    const start = el?.selectionStart ?? text.length;
    const end = el?.selectionEnd ?? start;
    const next = insertVariable(text, start, end, name);
    edit(next.text);
    setCaret((c) => ({ at: next.caret, round: (c?.round ?? 0) + 1 }));
  };

  const clear = () => {
    // An emptied field whose save is still waiting leaves the saved text to bring back.
    const before = text !== "" ? text : stored;
    css.flush("");
    useStore.getState().toast("Custom CSS cleared.", "info", {
      label: "Undo",
      run: () => useStore.getState().setAppearance({ customCss: before }),
    });
  };

  return (
    <div className="set-css">
      <p className="ap-note ap-note-warn set-css-warning">
        <span className="ap-note-icon" aria-hidden>!</span>
        <span>
          This loads after Vesk's own styles, so it can break the look. If it does, clear it here or use Reset
          appearance below. If you can't see Settings at all, <kbd>Ctrl</kbd> <kbd>Shift</kbd> <kbd>0</kbd> turns it off.
        </span>
      </p>
      <div className="set-css-bar">
        <label htmlFor={FIELD_ID} className="set-line-label">Your CSS</label>
        <span className="set-css-count">{cssCounts(text)}</span>
        <button type="button" className="w-button small" disabled={text === "" && stored === ""} onClick={clear}>Clear</button>
      </div>
      <textarea
        id={FIELD_ID}
        ref={area}
        className="set-css-field"
        rows={10}
        maxLength={CUSTOM_CSS_MAX}
        placeholder={CSS_PLACEHOLDER}
        spellCheck={false}
        autoComplete="off"
        autoCapitalize="off"
        value={text}
        onChange={(e) => edit(e.currentTarget.value)}
        onBlur={() => css.flush()}
      />
      <p className="set-line-hint">
        Vesk sets its colours and sizes on the page itself, so overriding one of its variables needs <code>!important</code>.
        Custom CSS stays on this computer and never travels in a look code.
      </p>
      <div className="set-css-vars" role="group" aria-label="Insert a variable">
        <span className="set-css-vars-label" aria-hidden>Insert</span>
        {CSS_VARIABLES.map((name) => (
          <button
            key={name}
            type="button"
            className="set-css-var"
            title={`Insert var(${name})`}
            aria-label={`Insert var(${name})`}
            // Keep the field's selection: the press must not move focus first.
            onMouseDown={(e) => e.preventDefault()}
            onClick={() => insert(name)}
          >
            {name}
          </button>
        ))}
      </div>
    </div>
  );
}
