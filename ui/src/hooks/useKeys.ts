// Hooks that install the window-level keys for the life of the main shell.
import { useEffect } from "react";
import { handleAppKey } from "./appKeys";
import { createChordHandler } from "./chordKeys";

export function useAppKeys(): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => void handleAppKey(e);
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

export function useChords(): void {
  useEffect(() => {
    const onKey = createChordHandler();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
