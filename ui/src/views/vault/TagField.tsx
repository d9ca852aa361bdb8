// A plain tag field until the shared tag editor arrives: tags separated by commas or spaces.
import { useEffect, useState } from "react";

export function parseTags(text: string): string[] {
  const out: string[] = [];
  for (const raw of text.split(/[,\s]+/)) {
    const tag = raw.replace(/^#/, "").trim();
    if (tag !== "" && !out.includes(tag)) out.push(tag);
  }
  return out;
}

export function TagField({ label, tags, onChange }: { label: string; tags: string[]; onChange: (tags: string[]) => void }) {
  const [draft, setDraft] = useState(tags.join(", "));
  useEffect(() => setDraft(tags.join(", ")), [tags]);
  const commit = () => {
    const next = parseTags(draft);
    if (next.join("\u0000") !== tags.join("\u0000")) onChange(next);
    else setDraft(tags.join(", "));
  };
  return (
    <label className="vault-field">
      <span>{label}</span>
      <input value={draft} placeholder="Add tags, separated by commas" onChange={(e) => setDraft(e.target.value)} onBlur={commit}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            commit();
          }
        }} />
    </label>
  );
}
