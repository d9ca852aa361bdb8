// Stands in for the appearance pane until it is built.
import { PaneHead } from "../blocks";

export function AppearancePane() {
  return <PaneHead pane="appearance" extra={<p className="placeholder">This pane isn't built yet.</p>} />;
}
