// Which component draws each pane.
import type { PaneId } from "./panes";
import { AppearancePane } from "./panes/AppearancePane";
import { GlassPane } from "./panes/GlassPane";
import { HomePane } from "./panes/HomePane";
import { LayoutPane } from "./panes/LayoutPane";
import { LaunchingPane } from "./panes/LaunchingPane";
import { LockboxPane } from "./panes/LockboxPane";
import { SecurityPane } from "./panes/SecurityPane";
import { EverydayPane } from "./panes/EverydayPane";
import { DataPane } from "./panes/DataPane";
import { AdvancedPane } from "./panes/AdvancedPane";
import { AboutPane } from "./panes/AboutPane";
import { BackupPane } from "./panes/BackupPane";

export const PANE_VIEWS: Record<PaneId, () => React.JSX.Element> = {
  appearance: AppearancePane,
  glass: GlassPane,
  home: HomePane,
  layout: LayoutPane,
  launching: LaunchingPane,
  lockbox: LockboxPane,
  security: SecurityPane,
  everyday: EverydayPane,
  data: DataPane,
  advanced: AdvancedPane,
  about: AboutPane,
  backup: BackupPane,
};
