// Stands in for the backup pane until it is built.
import { PaneHead } from "../blocks";

export function BackupPane() {
  return <PaneHead pane="backup" extra={<p className="placeholder">This pane isn't built yet.</p>} />;
}
