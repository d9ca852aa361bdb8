// The current route's view, inside a guard so a crash stays on its screen.
import { lazy, Suspense } from "react";
import { useStore } from "../store/store";
import type { View } from "../store/types";
import { ScreenGuard } from "./ScreenGuard";
import { TodayView } from "../views/today/TodayView";

type Shown = () => React.JSX.Element;

// The home comes with the page's first code; every other view is a file of its own, read the
// first time it shows. (Reading them ahead, in the background, cost more than it saved: each
// view's style sheet makes the page restyle whatever is open at that moment.)
const LOADERS = {
  projects: () => import("../views/projects/ProjectsView").then((m) => m.ProjectsView),
  project: () => import("../views/projects/ProjectPage").then((m) => m.ProjectPage),
  notes: () => import("../views/notes/NotesView").then((m) => m.NotesView),
  vault: () => import("../views/vault/VaultView").then((m) => m.VaultView),
  subs: () => import("../views/subs/SubsView").then((m) => m.SubsView),
  folders: () => import("../views/folders/FoldersView").then((m) => m.FoldersView),
  agents: () => import("../views/agents/AgentsView").then((m) => m.AgentsView),
  skills: () => import("../views/skills/SkillsView").then((m) => m.SkillsView),
  stickies: () => import("../views/stickies/StickiesView").then((m) => m.StickiesView),
  bin: () => import("../views/bin/BinView").then((m) => m.BinView),
  settings: () => import("../views/settings/SettingsView").then((m) => m.SettingsView),
} satisfies Record<Exclude<View, "today" | "claude">, () => Promise<Shown>>;

const later = (load: () => Promise<Shown>): Shown => lazy(() => load().then((view) => ({ default: view }))) as unknown as Shown;
const agents = later(LOADERS.agents);

const BUILT: Record<View, Shown> = {
  today: TodayView,
  projects: later(LOADERS.projects),
  project: later(LOADERS.project),
  notes: later(LOADERS.notes),
  vault: later(LOADERS.vault),
  subs: later(LOADERS.subs),
  folders: later(LOADERS.folders),
  claude: agents,
  agents,
  skills: later(LOADERS.skills),
  stickies: later(LOADERS.stickies),
  bin: later(LOADERS.bin),
  settings: later(LOADERS.settings),
};

export function RouteView() {
  const route = useStore((s) => s.route);
  // A new view starts afresh; so does another project's page.
  const key = route.view === "project" ? `project:${route.id ?? ""}` : route.view;
  const Shown = BUILT[route.view];
  return (
    <section key={key} className="route-view" data-view={route.view} data-id={route.id ?? ""} data-tab={route.tab ?? ""}>
      <ScreenGuard><Suspense fallback={null}><Shown /></Suspense></ScreenGuard>
    </section>
  );
}
