// A new skill, or a personal copy of a read-only one, written into a chosen skills folder.
import { useMemo, useState } from "react";
import { openFileDrawer } from "../../drawers/DrawerHost";
import { slug } from "../../format/text";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import type { AgentFile, SkillRoot } from "../../wire/records";
import { useStore } from "../../store/store";
import { PlainWriter } from "../../widgets/PlainWriter";
import { Modal } from "../../widgets/Modal";
import {
  copyDraft, dialogTargetPath, draftContent, newSkillDraft, type SkillDraft, type SkillProvider, withFrontmatter,
  writableRoots,
} from "./skillModel";

export interface CopyRequest {
  file: AgentFile;
  source: string;
}

export function SkillDialog({ roots, cwds, copy, onClose }: {
  roots: SkillRoot[]; cwds: string[]; copy: CopyRequest | null; onClose: () => void;
}) {
  const start = useMemo(() => (copy ? copyDraft(copy.file, copy.source) : newSkillDraft()), [copy]);
  const [draft, setDraft] = useState<SkillDraft>(start);
  const [picked, setPicked] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const scope = copy ? "user" : draft.scope;
  const choices = writableRoots(roots, draft.provider, scope);
  const destination = choices.find((r) => r.path === picked)?.path ?? choices[0]?.path ?? null;
  const name = slug(draft.name);
  const ready = !busy && destination !== null && name !== "" && draft.description.trim() !== "";
  const set = (patch: Partial<SkillDraft>) => setDraft((d) => ({ ...d, ...patch }));
  const changed = draft.name !== start.name || draft.description !== start.description || draft.instructions !== start.instructions;

  const close = async () => {
    if (busy) return;
    if (changed) {
      const yes = await useStore.getState().confirm({
        title: "Discard this skill draft?", body: "Your draft has not been saved to disk.", confirm: "Discard draft", danger: true,
      });
      if (!yes) return;
    }
    onClose();
  };

  const create = async () => {
    if (!ready || !destination) return;
    setBusy(true);
    setError(null);
    const content = copy ? withFrontmatter(draftContent(draft), name, draft.description) : draftContent(draft);
    try {
      const file = await api.createAgentSkill(destination, name, draft.description, content, cwds);
      useStore.getState().bumpFiles();
      onClose();
      openFileDrawer(file);
    } catch (e) {
      setError(errorText(e));
      setBusy(false);
    }
  };

  return (
    <Modal
      wide
      title={copy ? "Copy to personal skills" : "New skill"}
      lede={copy
        ? "Copies the original SKILL.md source. Supporting files stay at the source; review relative references in your copy."
        : "Describe when to use the skill, then choose its source folder."}
      onClose={() => void close()}
      footer={
        <>
          <button type="button" className="w-button" onClick={() => void close()}>Cancel</button>
          <button type="button" className="w-button primary" disabled={!ready} onClick={() => void create()}>
            {busy ? "Saving..." : copy ? "Create personal copy" : "Create skill"}
          </button>
        </>
      }
    >
      <div className="p-form">
        <div className="p-form-row">
          <label className="p-field">
            <span>Provider</span>
            <select aria-label="Provider" value={draft.provider} onChange={(e) => { set({ provider: e.target.value as SkillProvider }); setPicked(null); }}>
              <option value="agents">Shared Agents (recommended for Codex)</option>
              <option value="claude">Claude</option>
              <option value="codex">Codex (legacy root)</option>
            </select>
          </label>
          {!copy && (
            <label className="p-field">
              <span>Scope</span>
              <select aria-label="Scope" value={draft.scope} onChange={(e) => { set({ scope: e.target.value as "user" | "project" }); setPicked(null); }}>
                <option value="user">User</option>
                <option value="project">Project</option>
              </select>
            </label>
          )}
          <label className="p-field grow">
            <span>Destination</span>
            <select aria-label="Destination" value={destination ?? ""} onChange={(e) => setPicked(e.target.value)}>
              {choices.length === 0 && <option value="">No matching tracked project root</option>}
              {choices.map((r) => <option key={r.path} value={r.path}>{r.path}</option>)}
            </select>
          </label>
        </div>
        <label className="p-field">
          <span>Name</span>
          <input aria-label="Name" value={draft.name} placeholder="Release notes" onChange={(e) => set({ name: e.target.value })} />
        </label>
        <label className="p-field">
          <span>When should the agent use it?</span>
          <textarea rows={2} value={draft.description} onChange={(e) => set({ description: e.target.value })} />
        </label>
        <div className="p-field">
          <span>{copy ? "Original source" : "Instructions (Markdown)"}</span>
          <PlainWriter mono value={draft.instructions} onChange={(v) => set({ instructions: v })} label="Skill instructions" placeholder="Describe the steps to follow." />
        </div>
        {destination && <code className="p-target">{dialogTargetPath(destination, draft.name)}</code>}
        {error && <p className="p-error" role="alert">{error}</p>}
      </div>
    </Modal>
  );
}
