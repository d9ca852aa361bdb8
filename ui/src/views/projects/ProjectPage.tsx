// One project: its head, folder, git strip, launch bar, ticket rail, notes here and the five tabs.
import { useEffect, useMemo, useRef, useState } from "react";
import { ArrowClockwise, DotsThree, FolderSimplePlus, PushPin } from "@phosphor-icons/react";
import { plural } from "../../format/numbers";
import { LookButton } from "../../widgets/LookEditor";
import { MarkdownView } from "../../markdown/MarkdownView";
import { api } from "../../bridge/api";
import { readProjectInstructionsOption } from "../../bridge/agentFilesMemo";
import { chooseFolder } from "../../bridge/dialogs";
import type { AgentFile, SessionSummary } from "../../wire/records";
import { useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { FireBar } from "../../widgets/FireBar";
import { displayTitle } from "../../widgets/items";
import { EmptyState, PathLine, Segmented } from "../../widgets/Layout";
import { LinkedSection } from "../../widgets/LinkedSection";
import { SessionRail } from "../../widgets/SessionRail";
import { MentionedIn } from "../../widgets/MentionedIn";
import { PlainWriter } from "../../widgets/PlainWriter";
import { TagEditor } from "../../widgets/TagEditor";
import { type DebouncedSave, useDebouncedSave } from "../../widgets/useDebouncedSave";
import { useStoredText } from "../../widgets/useStoredText";
import { FileRow } from "./FileRow";
import { GitStrip } from "./GitStrip";
import { NewSkillDialog } from "./NewSkillDialog";
import { NotesHere } from "./NotesHere";
import { askRemoveProject } from "./ProjectsView";
import { projectPath, projectStatus, STATUS_LABELS, STATUSES, type ProjectStatus } from "./projectModel";
import { SessionList } from "../../widgets/SessionList";
import "../../widgets/pages.css";
import "./projects.css";

const TABS = ["brief", "tickets", "memory", "skills", "linked"] as const;
type Tab = (typeof TABS)[number];
const RAIL_MAX = 14;

interface Groups {
  memory: AgentFile[];
  skill: AgentFile[];
  command: AgentFile[];
  agent: AgentFile[];
  config: AgentFile[];
}

function groupFiles(files: AgentFile[]): Groups {
  const g: Groups = { memory: [], skill: [], command: [], agent: [], config: [] };
  for (const f of files) {
    if (f.scope === "user" || f.scope === "plugin" || f.scope === "system") continue;
    g[f.kind]?.push(f);
  }
  return g;
}

function Brief({ item }: { item: Item }) {
  const [mode, setMode] = useState<"read" | "write">(item.body.trim() !== "" ? "read" : "write");
  const [body, setBody] = useState(item.body);
  const save: DebouncedSave<string> = useDebouncedSave<string>((text) =>
    stored.guard(text, (value) => void useStore.getState().update(item.id, { body: value }, { quiet: true })), 600);
  const stored = useStoredText(item.id, item.body, body, setBody, () => save);
  const change = (text: string) => {
    setBody(text);
    save.schedule(text);
  };
  return (
    <div className="p-brief">
      <div className="p-brief-bar">
        <Segmented label="Brief mode" value={mode} onChange={(m) => { save.flush(); setMode(m); }} options={[{ value: "read", label: "Read" }, { value: "write", label: "Write" }]} />
        <span className="p-muted">The brief is yours. It isn't sent to Claude; use Memory for that.</span>
      </div>
      {mode === "write" ? (
        <PlainWriter value={body} onChange={change} label="Project brief" placeholder="What's cooking here? Goals, run commands, deploy steps, gotchas…" />
      ) : body.trim() === "" ? (
        <EmptyState
          line="No brief yet."
          text="Jot down what this project is, how to run it, and anything you keep forgetting."
          actions={<button type="button" className="w-button" onClick={() => setMode("write")}>Write one</button>}
        />
      ) : (
        <MarkdownView
          source={body}
          onToggle={(next) => {
            setBody(next);
            void useStore.getState().update(item.id, { body: next }, { quiet: true });
          }}
        />
      )}
    </div>
  );
}

function MoreMenu({ item, path }: { item: Item; path: string | null }) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const away = (e: MouseEvent) => {
      if (!box.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", away);
    return () => document.removeEventListener("mousedown", away);
  }, [open]);
  const relink = async () => {
    setOpen(false);
    const picked = await chooseFolder("Choose the project folder");
    if (picked) await useStore.getState().update(item.id, { data: { ...item.data, path: picked } });
  };
  const remove = async () => {
    setOpen(false);
    if (await askRemoveProject(item)) useStore.getState().go({ view: "projects" });
  };
  return (
    <div className="p-more" ref={box}>
      <button type="button" className="w-icon-button" aria-label="More" title="More" aria-expanded={open} onClick={() => setOpen(!open)}>
        <DotsThree size={18} weight="bold" />
      </button>
      {open && (
        <div className="w-menu" role="menu">
          <button type="button" role="menuitem" onClick={() => void relink()}>{path ? "Change folder" : "Link a folder"}</button>
          <button type="button" role="menuitem" className="danger" onClick={() => void remove()}>Remove project</button>
        </div>
      )}
    </div>
  );
}

function Page({ item }: { item: Item }) {
  const route = useStore((s) => s.route);
  const fileVersion = useStore((s) => s.fileVersion);
  const links = useStore((s) => s.links);
  const path = projectPath(item);
  const title = displayTitle(item);
  const tab: Tab = (TABS as readonly string[]).includes(route.tab ?? "") ? (route.tab as Tab) : "brief";
  const [exists, setExists] = useState<boolean | null>(null);
  const [sessions, setSessions] = useState<SessionSummary[] | null>(null);
  const [files, setFiles] = useState<AgentFile[] | null>(null);
  const [sessionsAsk, setSessionsAsk] = useState(0);
  const [skillOpen, setSkillOpen] = useState(false);
  const [name, setName] = useState(item.title);
  const saveTitle = useDebouncedSave<string>((t) => void useStore.getState().update(item.id, { title: t }, { quiet: true }), 500);

  useEffect(() => {
    let live = true;
    setExists(null);
    if (!path) return;
    api.pathInfo(path).then((info) => live && setExists(info.exists), () => live && setExists(false));
    return () => {
      live = false;
    };
  }, [path]);

  useEffect(() => {
    let live = true;
    if (!path) {
      setSessions([]);
      return;
    }
    api.agentSessions(path).then((s) => live && setSessions(s), () => live && setSessions([]));
    return () => {
      live = false;
    };
  }, [path, sessionsAsk]);

  useEffect(() => {
    let live = true;
    setFiles(null);
    if (!path || exists !== true) return;
    api.agentFiles([path], readProjectInstructionsOption()).then((list) => live && setFiles(list.files), () => live && setFiles([]));
    return () => {
      live = false;
    };
  }, [path, exists, fileVersion]);

  const groups = useMemo(() => groupFiles(files ?? []), [files]);
  const linkCount = useMemo(() => links.filter((l) => l.a === item.id || l.b === item.id).length, [links, item.id]);
  const status = projectStatus(item);
  const go = (t: Tab) => useStore.getState().replace({ view: "project", id: item.id, tab: t });
  const folderOk = path !== null && exists === true;
  const count = sessions?.length ?? 0;
  const tabs: [Tab, string, number | null][] = [
    ["brief", "Brief", null],
    ["tickets", "Tickets", count],
    ["memory", "Instructions", groups.memory.filter((f) => f.exists).length],
    ["skills", "Skills & commands", groups.skill.length + groups.command.length + groups.agent.length],
    ["linked", "Linked", linkCount],
  ];
  const linkFirst = (
    <EmptyState
      line="Link a folder first."
      text={tab === "memory" ? "Global instructions are available in Skills." : "Project skills can live in .claude, .codex or .agents."}
    />
  );

  let body;
  if (tab === "brief") body = <Brief item={item} />;
  else if (tab === "tickets") body = <SessionList sessions={sessions} noFolder={!path} tableOf={() => title} />;
  else if (tab === "memory") {
    body = !folderOk ? linkFirst : (
      <div className="p-files">
        <p className="p-muted">Global instructions live in Skills. To include this project's own instruction files, enable project instructions in Skills → Options.</p>
        <ul className="p-file-list">{groups.memory.map((f) => <FileRow key={f.path} file={f} />)}</ul>
        <button type="button" className="p-link" onClick={() => useStore.getState().go({ view: "skills", tab: "instructions" })}>
          Global instructions and scan options →
        </button>
      </div>
    );
  } else if (tab === "skills") {
    const empty = groups.skill.length + groups.command.length + groups.agent.length + groups.config.length === 0;
    body = !folderOk ? linkFirst : (
      <div className="p-files">
        <div className="p-files-head">
          <p className="p-muted">Skills, commands and agents from this project's Claude, Codex and shared Agents folders.</p>
          <button type="button" className="w-button small" onClick={() => setSkillOpen(true)}>New skill</button>
        </div>
        {files === null ? null : empty ? (
          <EmptyState line="No project skills yet." text="A skill is a SKILL.md with instructions an agent can use when the task fits." />
        ) : (
          <>
            {groups.skill.length > 0 && (
              <>
                <h3 className="p-group-head">Skills · {groups.skill.length}</h3>
                <ul className="p-skill-grid">
                  {groups.skill.map((f) => (
                    <li key={f.path}>
                      <button type="button" className="p-skill-card" onClick={() => useStore.getState().openDrawer({ kind: "file", file: f, readOnly: false })}>
                        <span className="p-skill-name">{f.name}</span>
                        <span className="w-stamp">{f.scope}</span>
                        <span className="p-skill-desc">{f.description || "No description."}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              </>
            )}
            {groups.command.length > 0 && <><h3 className="p-group-head">Slash commands · {groups.command.length}</h3><ul className="p-file-list">{groups.command.map((f) => <FileRow key={f.path} file={f} />)}</ul></>}
            {groups.agent.length > 0 && <><h3 className="p-group-head">Agents · {groups.agent.length}</h3><ul className="p-file-list">{groups.agent.map((f) => <FileRow key={f.path} file={f} />)}</ul></>}
            {groups.config.length > 0 && <><h3 className="p-group-head">Config · read-only</h3><ul className="p-file-list">{groups.config.map((f) => <FileRow key={f.path} file={f} />)}</ul></>}
          </>
        )}
      </div>
    );
  } else {
    body = (
      <div className="p-linked">
        <LinkedSection item={item} title="Linked to this project" />
        <MentionedIn item={item} hideEmpty />
      </div>
    );
  }

  return (
    <div className="project-page">
      <div className="p-head-line">
        <span className={`p-status s-${status}`}><span className="p-dot" aria-hidden /></span>
        <select
          className="p-status-select"
          aria-label="Project status"
          value={status}
          onChange={(e) => void useStore.getState().update(item.id, { data: { ...item.data, status: e.target.value as ProjectStatus } })}
        >
          {STATUSES.map((s) => <option key={s} value={s}>{STATUS_LABELS[s]}</option>)}
        </select>
        <span className="p-muted">· Station</span>
        <span className="p-spacer" />
        <button
          type="button"
          className="w-button small"
          aria-pressed={item.pinned}
          onClick={() => void useStore.getState().update(item.id, { pinned: !item.pinned })}
        >
          <PushPin size={13} weight={item.pinned ? "fill" : "regular"} aria-hidden /> {item.pinned ? "Unpin" : "Pin to sidebar"}
        </button>
        <MoreMenu item={item} path={path} />
      </div>
      <div className="p-title-row">
        <LookButton item={item} title={title} />
        <input
          className="p-title"
          value={name}
          placeholder="Untitled station"
          aria-label="Project name"
          onChange={(e) => {
            setName(e.target.value);
            saveTitle.schedule(e.target.value);
          }}
          onBlur={() => saveTitle.flush()}
        />
      </div>
      <div className="p-meta">
        {path ? <PathLine path={path} max={70} /> : <span className="p-muted">No folder linked</span>}
        {path && exists === false && <span className="p-chip-warn">Folder not found</span>}
        <TagEditor tags={item.tags} onChange={(tags) => void useStore.getState().update(item.id, { tags })} />
      </div>
      {folderOk && <GitStrip path={path} />}
      {path ? (
        <FireBar path={path} title={title} hasSessions={count > 0} />
      ) : (
        <button
          type="button"
          className="p-link-folder"
          onClick={async () => {
            const picked = await chooseFolder("Choose the project folder");
            if (picked) await useStore.getState().update(item.id, { data: { ...item.data, path: picked } });
          }}
        >
          <FolderSimplePlus size={20} aria-hidden /> Link a folder to this project
        </button>
      )}
      {path && (
        <section className="p-rail" aria-label="On the rail">
          <div className="w-section-head">
            <h2>On the rail<span className="w-count">{plural(count, "ticket")}</span></h2>
            <div className="w-head-actions">
              <button type="button" className="w-icon-button small" aria-label="Refresh tickets" title="Refresh tickets" onClick={() => setSessionsAsk((n) => n + 1)}>
                <ArrowClockwise size={14} />
              </button>
              {count > 12 && <button type="button" className="w-button small" onClick={() => go("tickets")}>All {count}</button>}
            </div>
          </div>
          <SessionRail
            sessions={sessions?.slice(0, RAIL_MAX) ?? null}
            loading={sessions === null}
            empty={
              <EmptyState
                line="Nothing on the rail yet."
                text="Run Claude or Codex here and each session hangs on this rail as a ticket you can resume."
              />
            }
          />
        </section>
      )}
      <NotesHere project={item} />
      <div className="p-tabs" role="tablist" aria-label="Project sections">
        {tabs.map(([key, label, n]) => (
          <button key={key} type="button" role="tab" aria-selected={tab === key} className="p-tab" onClick={() => go(key)}>
            {label}{n !== null && <span className="w-count">{n}</span>}
          </button>
        ))}
      </div>
      <div className="p-tab-body" role="tabpanel">{body}</div>
      {skillOpen && path && <NewSkillDialog folder={path} onClose={() => setSkillOpen(false)} />}
    </div>
  );
}

export function ProjectPage() {
  const id = useStore((s) => s.route.id);
  const item = useStore((s) => s.items.find((it) => it.id === id && it.kind === "project"));
  if (!item) return <EmptyState line="This station has been cleared away." />;
  return <Page item={item} />;
}
