// The main window's look hook: the store's look goes on the page whenever it
// changes and no preview is on screen; "system" follows the system's scheme.
// Nothing is applied before the stored settings arrive, so a start never
// flashes the default look.
import { useEffect } from "react";
import { useStore } from "../store/store";
import { applyLook, cancelNativeLook } from "./applyLook";

export function useLook(): void {
  const appearance = useStore((s) => s.settings.appearance);
  const previewing = useStore((s) => s.previewing);
  const ready = useStore((s) => s.ready);
  useEffect(() => {
    if (previewing || !ready) return;
    applyLook(appearance);
    if (appearance.mode !== "system" || typeof window.matchMedia !== "function") return;
    const query = window.matchMedia("(prefers-color-scheme: dark)");
    const again = () => applyLook(useStore.getState().settings.appearance);
    query.addEventListener("change", again);
    return () => query.removeEventListener("change", again);
  }, [appearance, previewing, ready]);
  useEffect(() => cancelNativeLook, []);
}
