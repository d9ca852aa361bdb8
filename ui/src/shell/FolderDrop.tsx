// Folders dropped on the window are filed as projects or folder shortcuts.
import { useEffect, useState } from "react";
import { baseName } from "../format/paths";
import { useStore } from "../store/store";
import { Modal } from "../widgets/Modal";
import { api } from "../bridge/api";
import { dropLede, dropTitle, filedText, keepFolders } from "./folderDrop";
import "./keyboardCard.css";

export function FolderDrop() {
  const dropped = useStore((s) => s.droppedPaths);
  const [folders, setFolders] = useState<string[] | null>(null);

  useEffect(() => {
    setFolders(null);
    if (!dropped) return;
    let live = true;
    void keepFolders(dropped, api.pathInfo).then((kept) => {
      if (!live) return;
      if (kept.length === 0) {
        useStore.getState().toast("Drop folders onto Vesk to file them.", "error");
        useStore.getState().setDropped(null);
      } else setFolders(kept);
    });
    return () => {
      live = false;
    };
  }, [dropped]);

  if (!dropped || !folders) return null;
  const close = () => useStore.getState().setDropped(null);

  const file = async (as: "project" | "folder") => {
    const store = useStore.getState();
    close();
    const made = [];
    for (const path of folders) {
      const item = await store.create(as === "project"
        ? { kind: "project", title: baseName(path), data: { path, status: "active" } }
        : { kind: "folder", title: baseName(path), data: { path } });
      if (item) made.push(item);
    }
    if (made.length === 0) return;
    if (folders.length === 1) {
      store.go(as === "project" ? { view: "project", id: made[0].id } : { view: "folders", id: made[0].id });
    } else store.go({ view: as === "project" ? "projects" : "folders" });
    store.toast(filedText(folders));
  };

  return (
    <Modal title={dropTitle(folders)} lede={dropLede(folders)} onClose={close} className="folder-drop">
      <div className="folder-drop-choices">
        <button type="button" className="folder-drop-choice" data-autofocus="" onClick={() => void file("project")}>
          <strong>As a project</strong>
          <span>Fire Claude, VS Code and a terminal here, and see its Claude sessions.</span>
        </button>
        <button type="button" className="folder-drop-choice" onClick={() => void file("folder")}>
          <strong>As a folder shortcut</strong>
          <span>A quick way back to it, with the same open-here buttons.</span>
        </button>
      </div>
    </Modal>
  );
}
