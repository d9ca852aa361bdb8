// Where the main window is and the way back.
import { HISTORY_KEEP, sameRoute } from "./routes";
import type { SliceOps, SliceState } from "./slice";

export const routingState: SliceState<"route" | "history"> = () => ({ route: { view: "today" }, history: [] });

export const routingOps: SliceOps<"go" | "replace" | "back"> = (set, get) => ({
  go(route) {
    const { route: current, history } = get();
    if (sameRoute(current, route)) return;
    set({ history: [...history.slice(-HISTORY_KEEP), current], route, drawer: null });
  },

  replace(route) {
    set({ route });
  },

  back() {
    const { history } = get();
    if (history.length === 0) return;
    set({ route: history[history.length - 1], history: history.slice(0, -1), drawer: null });
  },
});
