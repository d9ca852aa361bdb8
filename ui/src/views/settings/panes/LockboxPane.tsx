// Stands in for the lockbox pane until it is built.
import { PaneHead } from "../blocks";

export function LockboxPane() {
  return <PaneHead pane="lockbox" extra={<p className="placeholder">This pane isn't built yet.</p>} />;
}
