// Stands in for the layout pane until it is built.
import { PaneHead } from "../blocks";

export function LayoutPane() {
  return <PaneHead pane="layout" extra={<p className="placeholder">This pane isn't built yet.</p>} />;
}
