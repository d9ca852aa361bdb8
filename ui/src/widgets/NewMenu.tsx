// The "new" button's menu. Props: onDone (called before each entry acts, to close the menu).
import { useEffect, useRef } from "react";
import { FolderPlus, Key, NotePencil, Cube, Receipt } from "@phosphor-icons/react";
import { linkFolder, newNote } from "../store/actions";
import { useStore } from "../store/store";

export function NewMenu({ onDone }: { onDone: () => void }) {
  const first = useRef<HTMLButtonElement>(null);
  useEffect(() => first.current?.focus(), []);
  const go = (view: "projects" | "vault" | "subs") => useStore.getState().go({ view, tab: "new" });
  const entry = (then: () => void) => () => {
    onDone();
    then();
  };
  return (
    <div className="w-menu" role="menu" aria-label="New">
      <button ref={first} type="button" role="menuitem" onClick={entry(() => void newNote())}>
        <NotePencil size={16} aria-hidden /> Note <kbd>Ctrl N</kbd>
      </button>
      <button type="button" role="menuitem" onClick={entry(() => go("projects"))}>
        <Cube size={16} aria-hidden /> Project
      </button>
      <button type="button" role="menuitem" onClick={entry(() => void linkFolder())}>
        <FolderPlus size={16} aria-hidden /> Folder shortcut
      </button>
      <div className="w-menu-sep" role="separator" />
      <button type="button" role="menuitem" onClick={entry(() => go("vault"))}>
        <Key size={16} aria-hidden /> Login or secret
      </button>
      <button type="button" role="menuitem" onClick={entry(() => go("subs"))}>
        <Receipt size={16} aria-hidden /> Subscription
      </button>
    </div>
  );
}
