// A project's own skill, written under its .claude/skills folder.
import { type FormEvent, useState } from "react";
import { openFileDrawer } from "../../drawers/DrawerHost";
import { slug } from "../../format/text";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import { useStore } from "../../store/store";
import { Modal } from "../../widgets/Modal";
import { newSkillContent, projectFolders, projectSkillBase, skillTargetPath } from "./projectModel";

export function NewSkillDialog({ folder, onClose }: { folder: string; onClose: () => void }) {
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const base = projectSkillBase(folder);
  const name48 = slug(name);
  const ready = name48 !== "" && description.trim() !== "" && !busy;

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (!ready) return;
    setBusy(true);
    setError(null);
    const cwds = projectFolders(useStore.getState().items);
    try {
      const file = await api.createAgentSkill(base, name48, description.trim(), newSkillContent(name), cwds);
      const store = useStore.getState();
      store.toast(`Created skill ${file.name}`);
      store.bumpFiles();
      onClose();
      openFileDrawer(file);
    } catch (err) {
      setError(errorText(err));
      setBusy(false);
    }
  };

  return (
    <Modal
      title="New skill"
      lede="Claude loads a skill when a task matches its description, so describe when to use it."
      onClose={onClose}
      footer={
        <>
          <button type="button" className="w-button" onClick={onClose}>Cancel</button>
          <button type="submit" form="project-skill-form" className="w-button primary" disabled={!ready}>Create skill</button>
        </>
      }
    >
      <form id="project-skill-form" className="p-form" onSubmit={(e) => void submit(e)}>
        <label className="p-field">
          <span>Name</span>
          <input value={name} placeholder="Release notes" onChange={(e) => setName(e.target.value)} />
        </label>
        <label className="p-field">
          <span>When should Claude use it?</span>
          <textarea
            rows={3}
            value={description}
            placeholder="Draft release notes from the commits since the last tag. Use when asked for a changelog or release notes."
            onChange={(e) => setDescription(e.target.value)}
          />
        </label>
        <code className="p-target">{skillTargetPath(base, name)}</code>
        {error && <p className="p-error" role="alert">{error}</p>}
      </form>
    </Modal>
  );
}
