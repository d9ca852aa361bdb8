// Stand-in for the look hook until colours, fonts and window effects are
// built: it only follows light and dark.
import { useEffect } from "react";
import { useStore } from "../store/store";

function prefersDark(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-color-scheme: dark)").matches;
}

export function useLookStandIn(): void {
  const mode = useStore((s) => s.settings.appearance.mode);
  const previewing = useStore((s) => s.previewing);
  useEffect(() => {
    if (previewing) return;
    const apply = () => {
      const dark = mode === "dark" || (mode === "system" && prefersDark());
      document.documentElement.dataset.theme = dark ? "dark" : "light";
    };
    apply();
    if (mode !== "system" || typeof window.matchMedia !== "function") return;
    const query = window.matchMedia("(prefers-color-scheme: dark)");
    query.addEventListener("change", apply);
    return () => query.removeEventListener("change", apply);
  }, [mode, previewing]);
}
