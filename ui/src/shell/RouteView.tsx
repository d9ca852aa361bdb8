// The current route's view, inside a guard so a crash stays on its screen.
import { useStore } from "../store/store";
import type { View } from "../store/types";
import { ScreenGuard } from "./ScreenGuard";
import { AgentsView } from "../views/agents/AgentsView";
import { BinView } from "../views/bin/BinView";
import { FoldersView } from "../views/folders/FoldersView";
import { NotesView } from "../views/notes/NotesView";
import { ProjectPage } from "../views/projects/ProjectPage";
import { ProjectsView } from "../views/projects/ProjectsView";
import { SettingsView } from "../views/settings/SettingsView";
import { SkillsView } from "../views/skills/SkillsView";
import { StickiesView } from "../views/stickies/StickiesView";
import { SubsView } from "../views/subs/SubsView";
import { TodayView } from "../views/today/TodayView";
import { VaultView } from "../views/vault/VaultView";

const BUILT: Record<View, () => React.JSX.Element> = {
  today: TodayView,
  projects: ProjectsView,
  project: ProjectPage,
  notes: NotesView,
  vault: VaultView,
  subs: SubsView,
  folders: FoldersView,
  claude: AgentsView,
  agents: AgentsView,
  skills: SkillsView,
  stickies: StickiesView,
  bin: BinView,
  settings: SettingsView,
};

export function RouteView() {
  const route = useStore((s) => s.route);
  // A new view starts afresh; so does another project's page.
  const key = route.view === "project" ? `project:${route.id ?? ""}` : route.view;
  const Shown = BUILT[route.view];
  return (
    <section key={key} className="route-view" data-view={route.view} data-id={route.id ?? ""} data-tab={route.tab ?? ""}>
      <ScreenGuard><Shown /></ScreenGuard>
    </section>
  );
}
