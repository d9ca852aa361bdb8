// One folder shortcut in a dialog: its name, notes, tags, pin, folder and links.
import { useEffect, useRef, useState } from "react";
import { DotsThree, PushPin } from "@phosphor-icons/react";
import { baseName } from "../../format/paths";
import { chooseFolder } from "../../bridge/dialogs";
import { itemPath } from "../../store/itemEdits";
import { useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { FireBar } from "../../widgets/FireBar";
import { LinkedSection } from "../../widgets/LinkedSection";
import { Modal } from "../../widgets/Modal";
import { TagEditor } from "../../widgets/TagEditor";
import { folderTitle, savedName, shorten } from "./folderModel";

export async function askRemoveShortcut(item: Item): Promise<boolean> {
  const yes = await useStore.getState().confirm({
    title: `Remove the “${folderTitle(item)}” shortcut?`,
    body: "Only the shortcut goes. The folder on disk is not touched.",
    confirm: "Remove shortcut",
    danger: true,
  });
  if (yes) await useStore.getState().remove(item.id);
  return yes;
}

export function FolderDetail({ item, exists, onClose }: { item: Item; exists: boolean; onClose: () => void }) {
  const path = itemPath(item);
  const [name, setName] = useState(item.title);
  const [notes, setNotes] = useState(item.body);
  const [menu, setMenu] = useState(false);
  const saved = useRef({ title: item.title, body: item.body });
  const typed = useRef({ name, notes });
  typed.current = { name, notes };

  const save = () => {
    const title = savedName(typed.current.name, itemPath(item));
    const body = typed.current.notes;
    if (typed.current.name === saved.current.title && body === saved.current.body) return;
    saved.current = { title, body };
    setName(title);
    void useStore.getState().update(item.id, { title, body });
  };
  const close = () => {
    save();
    onClose();
  };
  // Closing by any road (the route, a removal elsewhere) still keeps what was typed.
  const saveRef = useRef(save);
  saveRef.current = save;
  useEffect(() => () => saveRef.current(), []);

  const changeFolder = async () => {
    setMenu(false);
    const chosen = await chooseFolder("Choose the linked folder");
    if (chosen) void useStore.getState().update(item.id, { data: { path: chosen } });
  };
  const makeProject = async () => {
    setMenu(false);
    save();
    const store = useStore.getState();
    const project = await store.create({
      kind: "project",
      title: folderTitle(item),
      body: typed.current.notes,
      tags: item.tags,
      data: { path: path ?? "", status: "active" },
    });
    if (!project) return;
    await store.remove(item.id);
    onClose();
    store.go({ view: "project", id: project.id });
  };
  const removeIt = async () => {
    setMenu(false);
    if (await askRemoveShortcut(item)) onClose();
  };

  return (
    <Modal
      wide
      title={
        <input
          className="folder-detail-name"
          aria-label="Folder name"
          value={name}
          placeholder={path ? baseName(path) : "Untitled"}
          onChange={(e) => setName(e.target.value)}
          onBlur={save}
        />
      }
      onClose={close}
      className="folder-detail"
      lede={path ? <span className="folder-detail-path">{shorten(path, 80)}</span> : "No path"}
    >
      {path && exists && <FireBar path={path} title={folderTitle(item)} />}
      <textarea
        className="folder-detail-notes"
        aria-label="Folder notes"
        placeholder="What lives here? Anything to remember about this folder."
        value={notes}
        onChange={(e) => setNotes(e.target.value)}
        onBlur={save}
      />
      <div className="folder-detail-tools">
        <TagEditor tags={item.tags} onChange={(tags) => void useStore.getState().update(item.id, { tags })} />
        <button type="button" className="w-button small" aria-pressed={item.pinned} onClick={() => void useStore.getState().update(item.id, { pinned: !item.pinned })}>
          <PushPin size={14} weight={item.pinned ? "fill" : "regular"} aria-hidden /> {item.pinned ? "Unpin" : "Pin"}
        </button>
        <span className="folder-more">
          <button type="button" className="w-button small" aria-haspopup="menu" aria-expanded={menu} onClick={() => setMenu(!menu)}>
            <DotsThree size={14} aria-hidden /> More
          </button>
          {menu && (
            <div className="w-menu folder-more-menu" role="menu">
              <button type="button" role="menuitem" onClick={() => void changeFolder()}>Change folder</button>
              <button type="button" role="menuitem" onClick={() => void makeProject()}>Make it a project</button>
              <div className="w-menu-sep" />
              <button type="button" role="menuitem" onClick={() => void removeIt()}>Remove shortcut</button>
            </div>
          )}
        </span>
      </div>
      <LinkedSection item={item} />
    </Modal>
  );
}
