// The current route's view. None of the views is built yet.
import { useStore } from "../store/store";
import type { View } from "../store/types";
import { Placeholder } from "./Placeholder";
import { NotesView } from "../views/notes/NotesView";
import { ProjectsView } from "../views/projects/ProjectsView";
import { ProjectPage } from "../views/projects/ProjectPage";
import { AgentsView } from "../views/agents/AgentsView";
import { SkillsView } from "../views/skills/SkillsView";

const VIEW_NAMES: Record<View, string> = {
  today: "The home page",
  projects: "The projects list",
  project: "The project page",
  notes: "The notes view",
  vault: "The lockbox view",
  subs: "The subscriptions page",
  folders: "The folders page",
  claude: "The agents view",
  agents: "The agents view",
  skills: "The skills view",
  stickies: "The sticky notes board",
  bin: "The recycle bin",
  settings: "The settings page",
};

export function RouteView() {
  const route = useStore((s) => s.route);
  // A new view starts afresh; so does another project's page.
  const key = route.view === "project" ? `project:${route.id ?? ""}` : route.view;
  return (
    <section key={key} className="route-view" data-view={route.view} data-id={route.id ?? ""} data-tab={route.tab ?? ""}>
      {route.view === "notes" ? <NotesView />
        : route.view === "projects" ? <ProjectsView />
        : route.view === "project" ? <ProjectPage />
        : route.view === "agents" || route.view === "claude" ? <AgentsView />
        : route.view === "skills" ? <SkillsView />
        : <Placeholder what={VIEW_NAMES[route.view] ?? "This view"} />}
    </section>
  );
}
