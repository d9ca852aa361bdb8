// Stands in for the data pane until it is built.
import { PaneHead } from "../blocks";

export function DataPane() {
  return <PaneHead pane="data" extra={<p className="placeholder">This pane isn't built yet.</p>} />;
}
