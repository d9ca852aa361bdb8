// The page draws its own title bar; these are its buttons. Nothing happens in a browser.
import { FRAMEWORK_EVENTS, frameworkOp } from "./framework";
import { listenEventPayload } from "./events";
import { inShell } from "./ipc";

const ignore = () => {};

export const windowControls = {
  minimize: () => void frameworkOp("window_minimize").catch(ignore),
  toggleMaximize: () => void frameworkOp("window_toggle_maximize").catch(ignore),
  close: () => void frameworkOp("window_close").catch(ignore),
  show: () => void frameworkOp("window_show").catch(ignore),
  onResized(callback: (maximized: boolean) => void): () => void {
    if (!inShell) return () => {};
    const ask = () =>
      frameworkOp("window_is_maximized").then((m) => callback(m === true), ignore);
    ask();
    return listenEventPayload(FRAMEWORK_EVENTS.resized, (payload) => {
      const maximized = (payload as { maximized?: unknown } | null)?.maximized;
      if (typeof maximized === "boolean") callback(maximized);
      else ask();
    });
  },
};

export function hideWindow(): void {
  void frameworkOp("window_hide").catch(ignore);
}

export function startDragging(): void {
  void frameworkOp("window_start_dragging").catch(ignore);
}
