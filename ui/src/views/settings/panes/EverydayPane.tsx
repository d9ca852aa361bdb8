// Stands in for the everyday pane until it is built.
import { PaneHead } from "../blocks";

export function EverydayPane() {
  return <PaneHead pane="everyday" extra={<p className="placeholder">This pane isn't built yet.</p>} />;
}
