// Stands in for the advanced pane until it is built.
import { PaneHead } from "../blocks";

export function AdvancedPane() {
  return <PaneHead pane="advanced" extra={<p className="placeholder">This pane isn't built yet.</p>} />;
}
