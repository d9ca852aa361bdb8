// The projects ("stations") list with its status chips, filter and the two ways to make projects.
import { type KeyboardEvent, useEffect, useMemo, useRef, useState } from "react";
import { DownloadSimple, Plus, PushPin } from "@phosphor-icons/react";
import { firstLine, middleCut } from "../../format/text";
import { plural } from "../../format/numbers";
import { relativeTime } from "../../format/time";
import { ItemIcon, ItemTitle } from "../../itemlook/IconLook";
import { useListKeys } from "../../hooks/useListKeys";
import { api } from "../../bridge/api";
import type { SessionStats } from "../../wire/records";
import { useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { FireMini } from "../../widgets/FireBar";
import { displayTitle } from "../../widgets/items";
import { EmptyState, PageHead } from "../../widgets/Layout";
import { ImportDialog } from "./ImportDialog";
import { NewProjectDialog } from "./NewProjectDialog";
import { listProjects, projectPath, projectStatus, STATUS_LABELS, statusChips, type StatusChip } from "./projectModel";
import "../../widgets/pages.css";
import "./projects.css";

export async function askRemoveProject(item: Item): Promise<boolean> {
  const store = useStore.getState();
  const yes = await store.confirm({
    title: `Clear away “${displayTitle(item)}”?`,
    body: "The project and its brief are removed from Vesk. The folder on disk and your Claude and Codex sessions are not touched.",
    confirm: "Remove project",
    danger: true,
  });
  if (yes) await store.remove(item.id);
  return yes;
}

function ProjectCard({ item, stats, selected }: { item: Item; stats: SessionStats | undefined; selected: boolean }) {
  const status = projectStatus(item);
  const path = projectPath(item);
  const title = displayTitle(item);
  const brief = firstLine(item.body, 160);
  const open = () => useStore.getState().go({ view: "project", id: item.id });
  const keys = (e: KeyboardEvent) => {
    if (e.key === "Enter" && e.target === e.currentTarget) {
      e.preventDefault();
      open();
    }
  };
  return (
    <li className={`p-card${selected ? " kb-focus" : ""}`} role="button" tabIndex={0} onClick={open} onKeyDown={keys} data-id={item.id}>
      <div className="p-card-top">
        <span className={`p-status s-${status}`}><span className="p-dot" aria-hidden />{STATUS_LABELS[status]}</span>
        {item.pinned && <PushPin size={13} weight="fill" className="p-pin" aria-label="Pinned" />}
      </div>
      <div className="p-card-title">
        <ItemIcon item={item} size={22} />
        <span><ItemTitle item={item} text={title} /></span>
      </div>
      <div className="p-card-path">{path ? middleCut(path, 46) : "No folder linked"}</div>
      {brief && <p className="p-card-brief">{brief}</p>}
      <div className="p-card-foot">
        <span className="p-card-tickets">
          {stats && stats.sessionCount > 0
            ? `${plural(stats.sessionCount, "ticket")} · ${relativeTime(stats.lastActive)}`
            : "No tickets yet"}
        </span>
        {path && <FireMini path={path} title={title} stop />}
      </div>
    </li>
  );
}

export function ProjectsView() {
  const route = useStore((s) => s.route);
  const items = useStore((s) => s.items);
  const projects = useMemo(() => items.filter((it) => it.kind === "project"), [items]);
  const [chip, setChip] = useState<StatusChip>("all");
  const [query, setQuery] = useState("");
  const [dialog, setDialog] = useState<"new" | "import" | null>(null);
  const [stats, setStats] = useState<Record<string, SessionStats> | null>(null);
  const [index, setIndex] = useState(-1);
  const list = useRef<HTMLUListElement>(null);
  const search = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (route.tab === "new" || route.tab === "import") {
      setDialog(route.tab);
      useStore.getState().replace({ view: "projects" });
    }
  }, [route.tab]);

  const folders = useMemo(() => projects.map(projectPath).filter((p): p is string => p !== null), [projects]);
  const folderList = folders.join("\n");
  useEffect(() => {
    let live = true;
    if (folders.length === 0) {
      setStats({});
      return;
    }
    api.agentStats(folders).then((s) => live && setStats(s), () => live && setStats(null));
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [folderList]);

  const chips = useMemo(() => statusChips(projects), [projects]);
  const shown = useMemo(() => listProjects(projects, chip, query, stats, displayTitle), [projects, chip, query, stats]);
  const { armed } = useListKeys({
    count: shown.length,
    index,
    setIndex,
    onOpen: (i) => useStore.getState().go({ view: "project", id: shown[i].id }),
    onDelete: (i) => void askRemoveProject(shown[i]),
    containerRef: list,
    searchRef: search,
    enabled: dialog === null,
  });

  const actions = (
    <>
      <button type="button" className="w-button" onClick={() => setDialog("import")}>
        <DownloadSimple size={15} aria-hidden /> Import from Claude
      </button>
      <button type="button" className="w-button primary" onClick={() => setDialog("new")}>
        <Plus size={15} aria-hidden /> New project
      </button>
    </>
  );

  return (
    <div className="projects-view">
      <PageHead
        eyebrow="Stations"
        title="Projects"
        lede="Each project is a folder with everything around it: Claude sessions, memory, skills, notes and logins."
        actions={actions}
      />
      {projects.length === 0 ? (
        <EmptyState
          line="No stations yet."
          text="Vesk can read the folders you've used with Claude Code and set them up as projects in one go. Or drop a folder onto this window."
          actions={
            <>
              <button type="button" className="w-button primary" onClick={() => setDialog("import")}>Import from Claude history</button>
              <button type="button" className="w-button" onClick={() => setDialog("new")}>New project</button>
            </>
          }
        />
      ) : (
        <>
          <div className="p-toolbar">
            <div className="w-chips" role="group" aria-label="Project status">
              {chips.map((c) => (
                <button key={c.key} type="button" className="w-chip" aria-pressed={chip === c.key} onClick={() => setChip(c.key)}>
                  {c.label}{c.key === "all" || c.count > 0 ? ` ${c.count}` : ""}
                </button>
              ))}
            </div>
            <input
              ref={search}
              className="p-filter"
              type="search"
              placeholder="Filter projects"
              aria-label="Filter projects"
              value={query}
              onChange={(e) => setQuery(e.target.value)}
            />
          </div>
          {shown.length === 0 ? (
            <EmptyState line="Nothing matches." />
          ) : (
            <ul ref={list} className="p-grid" aria-label="Projects">
              {shown.map((p, i) => (
                <ProjectCard key={p.id} item={p} stats={stats?.[projectPath(p) ?? ""]} selected={armed && i === index} />
              ))}
            </ul>
          )}
        </>
      )}
      {dialog === "new" && <NewProjectDialog onClose={() => setDialog(null)} />}
      {dialog === "import" && <ImportDialog onClose={() => setDialog(null)} />}
    </div>
  );
}
