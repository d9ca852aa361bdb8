// The chord handler and the "?" key of the main window.
import { useStore } from "../store/store";
import { isBlocked, isEditable, overlayOpen } from "./blocked";
import { layoutKey } from "../keys/keyNames";
import { CHORD_EVENT, CHORDS, chordStep, type PendingKey } from "./chords";

export function createChordHandler(now: () => number = Date.now): (e: KeyboardEvent) => void {
  let pending: PendingKey | null = null;
  return (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.key === "?" && !isEditable(document.activeElement) && !isEditable(e.target) && !overlayOpen()) {
      useStore.getState().setHelp(true);
      return;
    }
    if (isBlocked(e)) {
      pending = null;
      return;
    }
    const step = chordStep(pending, layoutKey(e), now());
    pending = step.pending;
    if (!step.chord) return;
    if (step.chord === "gg") {
      e.preventDefault();
      window.dispatchEvent(new CustomEvent(CHORD_EVENT, { detail: "gg" }));
      return;
    }
    const target = CHORDS[step.chord];
    if (target) {
      e.preventDefault();
      useStore.getState().go({ view: target.view });
    }
  };
}
