// One icon per pane, for the tab bar.
import {
  Archive, Code, Coffee, Database, Drop, House, Info, Layout, LockKey, Palette, RocketLaunch, ShieldCheck,
  type Icon,
} from "@phosphor-icons/react";
import type { PaneId } from "./panes";

export const PANE_ICONS: Record<PaneId, Icon> = {
  appearance: Palette,
  glass: Drop,
  home: House,
  layout: Layout,
  launching: RocketLaunch,
  lockbox: LockKey,
  security: ShieldCheck,
  everyday: Coffee,
  data: Database,
  advanced: Code,
  about: Info,
  backup: Archive,
};
