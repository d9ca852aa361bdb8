// Stands in for the security pane until it is built.
import { PaneHead } from "../blocks";

export function SecurityPane() {
  return <PaneHead pane="security" extra={<p className="placeholder">This pane isn't built yet.</p>} />;
}
