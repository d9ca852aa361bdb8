// Tags as pills, with an input that adds on Enter, comma, blank or leaving it.
// Its suggestions are our own list, so Down and Enter pick one in every engine.
import { useId, useMemo, useState } from "react";
import { useStore } from "../store/store";
import { addTag, matchingTags, tagSuggestions } from "./tags";

export function TagEditor({ tags, onChange }: { tags: string[]; onChange: (tags: string[]) => void }) {
  const [typed, setTyped] = useState("");
  const [open, setOpen] = useState(false);
  const [lit, setLit] = useState(-1);
  const items = useStore((s) => s.items);
  const suggestions = useMemo(() => tagSuggestions(items, tags), [items, tags]);
  const shown = open ? matchingTags(suggestions, typed) : [];
  const listId = useId();

  const commit = (raw: string) => {
    const next = addTag(tags, raw);
    if (next !== tags) onChange(next);
  };
  const take = (raw: string) => {
    commit(raw);
    setTyped("");
    setLit(-1);
    setOpen(false);
  };

  const onType = (value: string) => {
    setLit(-1);
    setOpen(value.trim() !== "");
    // A comma or a blank ends a tag; whatever follows starts the next one.
    const parts = value.split(/[,\s]/);
    if (parts.length === 1) {
      setTyped(value);
      return;
    }
    let next = tags;
    for (const part of parts.slice(0, -1)) next = addTag(next, part);
    if (next !== tags) onChange(next);
    setTyped(parts[parts.length - 1]);
  };

  return (
    <div className="tag-editor">
      {tags.map((tag) => (
        <span key={tag} className="tag-pill">
          #{tag}
          <button
            type="button"
            aria-label={`Remove tag ${tag}`}
            title={`Remove tag ${tag}`}
            onClick={() => onChange(tags.filter((t) => t !== tag))}
          >
            ×
          </button>
        </span>
      ))}
      <span className="tag-input-wrap">
        <input
          className="tag-input"
          value={typed}
          role="combobox"
          aria-autocomplete="list"
          aria-expanded={shown.length > 0}
          aria-controls={listId}
          aria-activedescendant={lit >= 0 && lit < shown.length ? `${listId}-${lit}` : undefined}
          placeholder={tags.length ? "+ tag" : "+ Add a tag"}
          aria-label="Add a tag"
          onChange={(e) => onType(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "ArrowDown" || e.key === "ArrowUp") {
              const list = matchingTags(suggestions, typed);
              if (!list.length) return;
              e.preventDefault();
              const down = e.key === "ArrowDown";
              const first = down ? 0 : list.length - 1;
              setLit((i) => (!open || i < 0 ? first : (i + (down ? 1 : list.length - 1)) % list.length));
              setOpen(true);
            } else if (e.key === "Enter") {
              e.preventDefault();
              take(lit >= 0 && lit < shown.length ? shown[lit] : typed);
            } else if (e.key === "Escape" && shown.length) {
              e.preventDefault();
              e.stopPropagation();
              setOpen(false);
              setLit(-1);
            } else if (e.key === "Backspace" && typed === "" && tags.length) {
              onChange(tags.slice(0, -1));
            }
          }}
          onBlur={() => take(typed)}
        />
        {shown.length > 0 && (
          <ul className="tag-suggestions" id={listId} role="listbox" aria-label="Tag suggestions">
            {shown.map((t, i) => (
              <li
                key={t}
                id={`${listId}-${i}`}
                role="option"
                aria-selected={i === lit}
                className={i === lit ? "lit" : undefined}
                // Pressing keeps the focus in the input, so its blur doesn't add the typed text first.
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => take(t)}
              >
                #{t}
              </li>
            ))}
          </ul>
        )}
      </span>
    </div>
  );
}
