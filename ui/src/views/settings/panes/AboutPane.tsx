// Stands in for the about pane until it is built.
import { PaneHead } from "../blocks";

export function AboutPane() {
  return <PaneHead pane="about" extra={<p className="placeholder">This pane isn't built yet.</p>} />;
}
