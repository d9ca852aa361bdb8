// "Your name": saved trimmed a moment after the last key, at once on Enter or leaving the field.
import { NAME_MAX } from "../../../../look/normalize";
import { useNow } from "../../../../widgets/hooks";
import { greetingSample, NAME_SAVE_MS } from "../../lookLogic";
import { useLookText } from "./useLookText";

export function NameField({ labelledBy }: { labelledBy: string }) {
  const name = useLookText("name", NAME_SAVE_MS, (t) => t.trim());
  const now = useNow(60_000);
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
        value={name.text}
        onChange={(e) => name.edit(e.currentTarget.value)}
        onBlur={() => name.flush()}
        onKeyDown={(e) => {
          if (e.key === "Enter") name.flush();
        }}
      />
      <p className="set-greeting-sample" aria-live="polite">{greetingSample(name.text, now)}</p>
    </div>
  );
}
