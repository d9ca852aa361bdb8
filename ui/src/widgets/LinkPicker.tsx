// Picking an item to link, by search and kind.
//
// LinkPicker props: exclude (ids not to offer), onPick(id), onClose.
import { useMemo, useState } from "react";
import { Plus } from "@phosphor-icons/react";
import { useStore } from "../store/store";
import { ItemIcon, ItemTitle } from "../itemlook/IconLook";
import { displayTitle, itemSubLine, kindLabel } from "./items";
import { linkCandidates, type PickKind } from "./linkChoice";
import { Modal } from "./Modal";

const KINDS: [PickKind, string][] = [
  ["all", "Everything"], ["note", "Notes"], ["project", "Projects"], ["secret", "Lockbox"],
  ["subscription", "Subscriptions"], ["folder", "Folders"],
];

export function LinkPicker({ exclude, onPick, onClose }: {
  exclude: string[]; onPick: (id: string) => void; onClose: () => void;
}) {
  const items = useStore((s) => s.items);
  const [search, setSearch] = useState("");
  const [kind, setKind] = useState<PickKind>("all");
  const excluded = useMemo(() => new Set(exclude), [exclude]);
  const rows = useMemo(() => linkCandidates(items, excluded, kind, search), [items, excluded, kind, search]);
  const text = search.trim();
  const pick = (id: string) => {
    onPick(id);
    onClose();
  };
  const createAndPick = async () => {
    const note = await useStore.getState().create({ kind: "note", title: text });
    if (note) pick(note.id);
  };
  return (
    <Modal title="Link something" lede="Linked things show up on each other's pages." wide onClose={onClose} className="w-picker">
      <input
        className="le-field w-picker-search"
        placeholder="Search by name, tag or path…"
        aria-label="Search by name, tag or path…"
        value={search}
        onChange={(e) => setSearch(e.target.value)}
        onKeyDown={(e) => {
          if (e.key !== "Enter") return;
          e.preventDefault();
          if (rows[0]) pick(rows[0].id);
        }}
      />
      <div className="w-chips" role="group" aria-label="Kind">
        {KINDS.map(([value, label]) => (
          <button key={value} type="button" className="w-chip" aria-pressed={kind === value} onClick={() => setKind(value)}>{label}</button>
        ))}
      </div>
      <ul className="w-pick-list" aria-label="Items to link">
        {rows.map((it) => (
          <li key={it.id}>
            <button type="button" className="w-pick-row" onClick={() => pick(it.id)}>
              <ItemIcon item={it} size={18} />
              <span className="w-pick-text">
                <span className="w-pick-title"><ItemTitle item={it} text={displayTitle(it)} /></span>
                <span className="w-pick-sub">{kindLabel(it.kind)} · {itemSubLine(it)}</span>
              </span>
            </button>
          </li>
        ))}
        {text !== "" && (
          <li>
            <button type="button" className="w-pick-row new" onClick={() => void createAndPick()}>
              <Plus size={18} aria-hidden />
              <span className="w-pick-text">
                <span className="w-pick-title">New note “{text}”</span>
                <span className="w-pick-sub">Create it and link it</span>
              </span>
            </button>
          </li>
        )}
      </ul>
      {text === "" && rows.length === 0 && <p className="w-empty-text">Nothing else to link yet.</p>}
    </Modal>
  );
}
