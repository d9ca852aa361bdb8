// Settings pane 12: export a backup by hand, restore one, and keep copies in a folder.
import { PaneHead } from "../blocks";
import { ExportBlock } from "./backup/ExportBlock";
import { KeepBlock } from "./backup/KeepBlock";
import { RestoreBlock } from "./backup/RestoreBlock";
import "../../../appearance/appearance.css";
import "./backup.css";

export function BackupPane() {
  return (
    <>
      <PaneHead pane="backup" />
      <ExportBlock />
      <RestoreBlock />
      <KeepBlock />
    </>
  );
}
