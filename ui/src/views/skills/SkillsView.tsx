// The agents' skills, commands, sub-agents, instruction and settings files, with their sources.
import { useEffect, useMemo, useState } from "react";
import { ArrowClockwise, FolderOpen, LockSimple, Plus } from "@phosphor-icons/react";
import { openFileDrawer } from "../../drawers/DrawerHost";
import { clearAgentFilesMemo, readProjectInstructionsOption } from "../../bridge/agentFilesMemo";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import type { AgentFile, AgentFileList } from "../../wire/records";
import { useStore } from "../../store/store";
import { EmptyState, LoadingLine, PageHead } from "../../widgets/Layout";
import { projectPath } from "../../widgets/items";
import { type CopyRequest, SkillDialog } from "./SkillDialog";
import {
  fileProvider, listFiles, PROVIDER_LABELS, type ScopeFilter, type Section, sectionFiles, sectionOf, type SkillProvider,
} from "./skillModel";
import "../../widgets/pages.css";
import "./skills.css";

const OPTION_KEY = "vesk:project-instructions";

function storeOption(on: boolean) {
  try {
    localStorage.setItem(OPTION_KEY, on ? "true" : "false");
  } catch {
    // the option then lasts as long as the view
  }
}

export function SkillsView() {
  const route = useStore((s) => s.route);
  const items = useStore((s) => s.items);
  const fileVersion = useStore((s) => s.fileVersion);
  const tracked = useMemo(() => items.filter((it) => it.kind === "project" && projectPath(it) !== null), [items]);
  const [section, setSection] = useState<Section>(sectionOf(route.tab));
  const [project, setProject] = useState<string>(route.id && tracked.some((p) => p.id === route.id) ? route.id : "all");
  const [includeProject, setIncludeProject] = useState(readProjectInstructionsOption);
  const [provider, setProvider] = useState<"all" | SkillProvider>("all");
  const [scope, setScope] = useState<ScopeFilter>("all");
  const [query, setQuery] = useState("");
  const [list, setList] = useState<AgentFileList | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [readError, setReadError] = useState<string | null>(null);
  const [reading, setReading] = useState<string | null>(null);
  const [dialog, setDialog] = useState<{ copy: CopyRequest | null } | null>(null);
  const [asked, setAsked] = useState(0);

  const cwds = useMemo(() => {
    if (project === "user") return [];
    const chosen = project === "all" ? tracked : tracked.filter((p) => p.id === project);
    return chosen.map((p) => projectPath(p)!);
  }, [project, tracked]);
  const cwdKey = cwds.join("\n");

  useEffect(() => {
    let live = true;
    setLoading(true);
    setError(null);
    api.agentFiles(cwds, includeProject).then(
      (l) => {
        if (!live) return;
        setList(l);
        setLoading(false);
      },
      (e) => {
        if (!live) return;
        setError(errorText(e));
        setLoading(false);
      },
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [cwdKey, includeProject, fileVersion, asked]);

  const files = list?.files ?? [];
  const roots = list?.roots ?? [];
  const shown = useMemo(() => listFiles(files, section, provider, scope, query), [files, section, provider, scope, query]);
  const canCreate = roots.some((r) => !r.readOnly);

  const copyToPersonal = async (file: AgentFile) => {
    setReading(file.path);
    setReadError(null);
    try {
      const source = await api.readFile(file.path);
      setDialog({ copy: { file, source } });
    } catch (e) {
      setReadError(errorText(e));
    } finally {
      setReading(null);
    }
  };

  const row = (f: AgentFile) => {
    const readOnly = f.readOnly;
    const multiple = f.aliases.length > 1 || f.supportingFiles.length > 0;
    return (
      <li key={f.path} className="s-row">
        <button type="button" className="s-row-open" onClick={() => openFileDrawer(f, readOnly)}>
          <span className="s-row-name">{f.name}</span>
          {f.description && <span className="s-row-desc">{f.description}</span>}
          <code className="s-row-path">{f.path}</code>
        </button>
        <div className="s-chips">
          <span className="s-chip">{PROVIDER_LABELS[fileProvider(f)]}</span>
          <span className="s-chip">{f.scope}</span>
          {f.kind !== "skill" && f.kind !== "memory" && <span className="s-chip">{f.kind}</span>}
          {readOnly && <span className="s-chip warn"><LockSimple size={11} aria-hidden /> Read-only</span>}
          {f.shadowed && <span className="s-chip warn">Shadowed</span>}
          {!f.exists && <span className="s-chip muted">Not created</span>}
        </div>
        <div className="s-actions">
          {f.exists && (
            <button type="button" className="w-button small" aria-label={`Reveal ${f.name}`} onClick={() => void useStore.getState().runWithToast(() => api.reveal(f.path))}>
              <FolderOpen size={13} aria-hidden /> Reveal in folder
            </button>
          )}
          {readOnly && f.kind === "skill" && (
            <button type="button" className="w-button small" disabled={reading === f.path} onClick={() => void copyToPersonal(f)}>
              {reading === f.path ? "Reading..." : "Copy to personal"}
            </button>
          )}
        </div>
        {multiple && (
          <details className="s-sources">
            <summary>Source locations{f.supportingFiles.length > 0 ? " and supporting files" : ""}</summary>
            {f.aliases.map((a) => <code key={a} className="s-row-path">{a}</code>)}
            {f.supportingFiles.length > 0 && (
              <>
                <p className="p-muted">Supporting files are reveal-only. Copying a skill copies its SKILL.md source.</p>
                {f.supportingFiles.map((p) => (
                  <button key={p} type="button" className="p-link" onClick={() => void useStore.getState().runWithToast(() => api.reveal(p))}>{p}</button>
                ))}
              </>
            )}
          </details>
        )}
      </li>
    );
  };

  const warnings = list?.warnings ?? [];
  return (
    <div className="skills-view">
      <PageHead
        eyebrow="Recipe book"
        title="Skills"
        lede="Skills and instructions from your agents and tracked projects. Each entry keeps its original source."
        actions={
          <>
            <button type="button" className="w-button" disabled={loading} onClick={() => { clearAgentFilesMemo(); setAsked((n) => n + 1); }}>
              <ArrowClockwise size={14} aria-hidden /> {loading ? "Reading…" : "Refresh"}
            </button>
            <button type="button" className="w-button primary" disabled={!canCreate} onClick={() => setDialog({ copy: null })}>
              <Plus size={14} aria-hidden /> New skill
            </button>
          </>
        }
      />
      <div className="p-tabs" role="tablist" aria-label="File sections">
        {([["skill", "Skills"], ["memory", "Instructions"]] as [Section, string][]).map(([key, label]) => (
          <button key={key} type="button" role="tab" className="p-tab" aria-selected={section === key} onClick={() => setSection(key)}>
            {label}<span className="w-count">{sectionFiles(files, key).length}</span>
          </button>
        ))}
      </div>
      <details className="s-options">
        <summary>Options</summary>
        <label className="s-check">
          <input type="checkbox" checked={includeProject} onChange={(e) => { setIncludeProject(e.target.checked); storeOption(e.target.checked); }} />
          Include project and nested instruction files
        </label>
        <p className="p-muted">Global CLAUDE.md and AGENTS.md are shown by default. Enable this to scan tracked projects for their own instruction files. Skills stay cached between visits; Refresh reads the folders again.</p>
      </details>
      <div className="p-toolbar s-filters">
        <label className="p-inline-field grow">
          <span>Search</span>
          <input type="search" aria-label="Search" placeholder="Name, description or source path" value={query} onChange={(e) => setQuery(e.target.value)} />
        </label>
        <label className="p-inline-field">
          <span>Provider</span>
          <select aria-label="Provider" value={provider} onChange={(e) => setProvider(e.target.value as "all" | SkillProvider)}>
            <option value="all">All providers</option>
            <option value="claude">Claude</option>
            <option value="codex">Codex</option>
            <option value="agents">Shared Agents</option>
          </select>
        </label>
        <label className="p-inline-field">
          <span>Scope</span>
          <select aria-label="Scope" value={scope} onChange={(e) => setScope(e.target.value as ScopeFilter)}>
            <option value="all">All scopes</option>
            <option value="user">User</option>
            <option value="project">Project</option>
            <option value="plugin">Plugin</option>
            <option value="system">System</option>
          </select>
        </label>
        <label className="p-inline-field">
          <span>Project</span>
          <select aria-label="Project" value={project} onChange={(e) => setProject(e.target.value)}>
            <option value="all">All tracked projects</option>
            <option value="user">User files only</option>
            {tracked.map((p) => <option key={p.id} value={p.id}>{p.title.trim() || projectPath(p)}</option>)}
          </select>
        </label>
      </div>
      {section === "memory" && (
        <p className="p-muted">A source inventory, not a claim that every file is active in a running session. Nested instructions depend on the working directory; overrides can shadow a base file.</p>
      )}
      {(readError || error) && <p className="p-error" role="alert">{readError ?? error}</p>}
      {warnings.length > 0 && (
        <details className="s-warnings">
          <summary>{warnings.length} scan {warnings.length === 1 ? "notice" : "notices"}</summary>
          <ul>{warnings.map((w) => <li key={w}>{w}</li>)}</ul>
        </details>
      )}
      {loading && !list ? (
        <LoadingLine label="Reading local skill sources..." />
      ) : shown.length === 0 ? (
        <EmptyState line="No matching files." text="Adjust your filters or create a skill in a personal or project folder." />
      ) : (
        <ul className="s-list" aria-label="Files">{shown.map(row)}</ul>
      )}
      <details className="s-roots">
        <summary>Skill source folders ({roots.length})</summary>
        <ul>
          {roots.map((r) => (
            <li key={r.path}>
              <span>{PROVIDER_LABELS[r.provider as SkillProvider] ?? r.provider}</span> · <span>{r.scope}{r.readOnly ? ", read-only" : ""}</span>{" "}
              <code>{r.path}</code>
            </li>
          ))}
        </ul>
      </details>
      {dialog && <SkillDialog roots={roots} cwds={cwds} copy={dialog.copy} onClose={() => setDialog(null)} />}
    </div>
  );
}
