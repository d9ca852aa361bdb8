// Tags as pills, with an input that adds on Enter, comma, blank or leaving it.
import { useId, useMemo, useState } from "react";
import { useStore } from "../store/store";
import { addTag, tagSuggestions } from "./tags";

export function TagEditor({ tags, onChange }: { tags: string[]; onChange: (tags: string[]) => void }) {
  const [typed, setTyped] = useState("");
  const items = useStore((s) => s.items);
  const suggestions = useMemo(() => tagSuggestions(items, tags), [items, tags]);
  const listId = useId();

  const commit = (raw: string) => {
    const next = addTag(tags, raw);
    if (next !== tags) onChange(next);
  };

  const onType = (value: string) => {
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
      <input
        className="tag-input"
        value={typed}
        list={listId}
        placeholder={tags.length ? "+ tag" : "+ Add a tag"}
        aria-label="Add a tag"
        onChange={(e) => onType(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            commit(typed);
            setTyped("");
          } else if (e.key === "Backspace" && typed === "" && tags.length) {
            onChange(tags.slice(0, -1));
          }
        }}
        onBlur={() => {
          commit(typed);
          setTyped("");
        }}
      />
      <datalist id={listId}>
        {suggestions.map((t) => <option key={t} value={t} />)}
      </datalist>
    </div>
  );
}
