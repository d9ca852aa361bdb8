// "Your name": saved trimmed a moment after the last key, at once on Enter or leaving the field.
import { useEffect, useRef, useState } from "react";
import { NAME_MAX } from "../../../../look/normalize";
import { useStore } from "../../../../store/store";
import { useDebounced, useNow } from "../../../../widgets/hooks";
import { greetingSample, NAME_SAVE_MS } from "../../lookLogic";

export function NameField({ labelledBy }: { labelledBy: string }) {
  const stored = useStore((s) => s.settings.appearance.name);
  const [text, setText] = useState(stored);
  // The last name this field saved; any other stored name came from elsewhere (an Undo, a reset).
  const sent = useRef(stored);
  useEffect(() => {
    if (stored === sent.current) return;
    sent.current = stored;
    setText(stored);
  }, [stored]);
  const save = useDebounced((value: string) => {
    const name = value.trim();
    sent.current = name;
    if (name !== useStore.getState().settings.appearance.name) useStore.getState().setAppearance({ name });
  }, NAME_SAVE_MS);
  const now = useNow(60_000);
  const finish = () => {
    save.call(text);
    save.flush();
    setText((t) => t.trim());
  };
  return (
    <div className="set-name">
      <input
        className="ap-input set-name-input"
        type="text"
        aria-labelledby={labelledBy}
        maxLength={NAME_MAX}
        placeholder="Your first name"
        autoComplete="given-name"
        spellCheck={false}
        value={text}
        onChange={(e) => {
          const value = e.currentTarget.value;
          setText(value);
          save.call(value);
        }}
        onBlur={finish}
        onKeyDown={(e) => {
          if (e.key === "Enter") finish();
        }}
      />
      <p className="set-greeting-sample" aria-live="polite">{greetingSample(text, now)}</p>
    </div>
  );
}
