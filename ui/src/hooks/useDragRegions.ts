// A press on an element marked data-drag-region moves the window, except on its controls.
import { useEffect } from "react";
import { inShell } from "../bridge/ipc";
import { startDragging } from "../bridge/windowControls";

export function useDragRegions(): void {
  useEffect(() => {
    if (!inShell) return;
    const onDown = (e: MouseEvent) => {
      if (e.button !== 0 || !(e.target instanceof Element)) return;
      if (!e.target.closest("[data-drag-region]")) return;
      if (e.target.closest("button, a, input, textarea, select, [role='button']")) return;
      startDragging();
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, []);
}
