// Making one project: a folder, a name and a status.
import { type FormEvent, useState } from "react";
import { baseName } from "../../format/paths";
import { chooseFolder } from "../../bridge/dialogs";
import { useStore } from "../../store/store";
import { Modal } from "../../widgets/Modal";
import { folderProblem, newProjectTitle, STATUS_LABELS, STATUSES, type ProjectStatus } from "./projectModel";

export function NewProjectDialog({ onClose, folder: given = "" }: { onClose: () => void; folder?: string }) {
  const [folder, setFolder] = useState(given);
  const [name, setName] = useState(given ? baseName(given) : "");
  const [status, setStatus] = useState<ProjectStatus>("active");
  const [saving, setSaving] = useState(false);
  const blank = name.trim() === "" && folder.trim() === "";
  const problem = folderProblem(folder);

  const browse = async () => {
    const picked = await chooseFolder("Choose the project folder");
    if (!picked) return;
    setFolder(picked);
    if (name.trim() === "") setName(baseName(picked));
  };

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (saving || blank || problem) return;
    setSaving(true);
    const path = folder.trim();
    const item = await useStore.getState().create({
      kind: "project",
      title: newProjectTitle(name, folder),
      data: path ? { path, status } : { status },
    });
    setSaving(false);
    if (!item) return;
    onClose();
    useStore.getState().go({ view: "project", id: item.id });
  };

  return (
    <Modal
      title="New project"
      lede="Point it at a folder to fire Claude, VS Code and a terminal right there."
      onClose={onClose}
      footer={
        <>
          <button type="button" className="w-button" onClick={onClose}>Cancel</button>
          <button type="submit" form="new-project-form" className="w-button primary" disabled={saving || blank || problem !== null}>Set up station</button>
        </>
      }
    >
      <form id="new-project-form" className="p-form" onSubmit={(e) => void submit(e)}>
        <label className="p-field">
          <span>Folder</span>
          <span className="p-field-row">
            <input value={folder} placeholder="C:\Users\you\code\project" onChange={(e) => setFolder(e.target.value)} />
            <button type="button" className="w-button" onClick={() => void browse()}>Browse</button>
          </span>
          {problem && <span className="p-error" role="alert">{problem}</span>}
        </label>
        <label className="p-field">
          <span>Name</span>
          <input value={name} placeholder="Project name" onChange={(e) => setName(e.target.value)} />
        </label>
        <label className="p-field">
          <span>Status</span>
          <select value={status} onChange={(e) => setStatus(e.target.value as ProjectStatus)}>
            {STATUSES.map((s) => <option key={s} value={s}>{STATUS_LABELS[s]}</option>)}
          </select>
        </label>
      </form>
    </Modal>
  );
}
