// Opening a settings pane from anywhere: which pane shows, and what to scroll to or focus once it is laid out.
import { create } from "zustand";
import { useStore } from "../../store/store";
import { PANES, type PaneId } from "./panes";

export interface PaneRequest {
  pane: PaneId;
  block?: string;
  focus?: boolean;
  /** Counts up with every request, so asking twice for one pane still scrolls. */
  seq: number;
}

interface SettingsNav {
  /** The pane shown last while the program has been open. */
  last: PaneId;
  request: PaneRequest | null;
}

export const useSettingsNav = create<SettingsNav>(() => ({ last: PANES[0]!.id, request: null }));

// Never reset, so a request is new even after the state is.
let seq = 0;

/** Shows the pane, remembers it and asks for its block to be found (or its top, and focus when asked). */
export function openSettingsPane(pane: PaneId, options: { block?: string; focus?: boolean } = {}): void {
  useSettingsNav.setState({ last: pane, request: { pane, block: options.block, focus: options.focus, seq: ++seq } });
  const store = useStore.getState();
  const route = store.route;
  if (route.view !== "settings") store.go({ view: "settings", tab: pane });
  else if (route.tab !== pane) store.replace({ view: "settings", tab: pane });
}

/** Called when the route's tab moves to another pane: that pane opens, with no block or focus. */
export function noteRoutePane(pane: PaneId): void {
  const { last, request } = useSettingsNav.getState();
  if (last === pane && request?.pane === pane) return;
  useSettingsNav.setState({ last: pane, request: { pane, seq: ++seq } });
}
