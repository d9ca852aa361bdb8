// Stands in for the launching pane until it is built.
import { PaneHead } from "../blocks";

export function LaunchingPane() {
  return <PaneHead pane="launching" extra={<p className="placeholder">This pane isn't built yet.</p>} />;
}
