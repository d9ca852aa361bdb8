// Stands in for the home pane until it is built.
import { PaneHead } from "../blocks";

export function HomePane() {
  return <PaneHead pane="home" extra={<p className="placeholder">This pane isn't built yet.</p>} />;
}
