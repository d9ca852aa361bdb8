// Where the one database file lives, how big it is, and the way to the backup pane.
import { fileSize } from "../../../format/numbers";
import { middleCut } from "../../../format/text";
import { api } from "../../../bridge/api";
import { useStore } from "../../../store/store";
import { Block, Line, PaneHead } from "../blocks";
import { openSettingsPane } from "../navigation";
import { useOnce } from "../useOnce";
import "./office.css";

export const PATH_SHOWN = 72;

export function fileManagerName(platform: string): string {
  if (platform === "windows") return "Explorer";
  if (platform === "macos") return "Finder";
  return "Files";
}

export function DataPane() {
  const info = useOnce(api.dbInfo);
  const platform = useStore((s) => s.platform);
  const path = info?.value?.path;
  const show = () => {
    if (path) void useStore.getState().runWithToast(() => api.reveal(path));
  };
  return (
    <>
      <PaneHead pane="data" />
      <Block id="data" title="Your data" hint="A single SQLite file on this computer. Nothing is sent anywhere.">
        <Line
          label="Database"
          hint={
            info === null ? "Looking…"
              : info.error !== undefined ? <span className="set-error">{info.error}</span>
              : <span className="set-db"><span className="set-mono" title={info.value.path}>{middleCut(info.value.path, PATH_SHOWN)}</span>
                  <span className="set-db-size">{fileSize(info.value.size)}</span></span>
          }
        >
          <button type="button" className="w-button" disabled={!path} onClick={show}>Show in {fileManagerName(platform)}</button>
        </Line>
        <Line label="Back up" hint="Backups have a section of their own: export, restore, and a folder that keeps copies.">
          <button type="button" className="w-button" onClick={(e) => openSettingsPane("backup", { focus: e.detail === 0 })}>Open Backup</button>
        </Line>
      </Block>
    </>
  );
}
