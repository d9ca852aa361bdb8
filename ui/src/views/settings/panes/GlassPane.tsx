// Stands in for the glass pane until it is built.
import { PaneHead } from "../blocks";

export function GlassPane() {
  return <PaneHead pane="glass" extra={<p className="placeholder">This pane isn't built yet.</p>} />;
}
