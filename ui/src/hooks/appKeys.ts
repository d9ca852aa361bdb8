// Ctrl (or Command) keys that work anywhere in the main window, text fields included.
import { newNote } from "../store/actions";
import { api } from "../bridge/api";
import { errorText } from "../bridge/errorText";
import { useStore } from "../store/store";
import type { View } from "../store/types";
import { chordKey, digitKey } from "../keys/keyNames";

const NUMBER_VIEWS: View[] = ["today", "projects", "notes", "folders", "vault", "subs", "agents"];

function customCssOff(): void {
  const store = useStore.getState();
  const previous = store.settings.appearance.customCss;
  if (previous.trim() === "") return;
  store.setAppearance({ customCss: "" });
  store.toast("Custom CSS is off.", "info", {
    label: "Undo",
    run: () => useStore.getState().setAppearance({ customCss: previous }),
  });
}

/** Handles one key press; true when it was an application key. */
export function handleAppKey(e: KeyboardEvent): boolean {
  const ctrl = e.ctrlKey || e.metaKey;
  // By the character where it is Latin, else by the key's place (a Cyrillic layout's letters).
  const key = chordKey(e);
  const digit = digitKey(e);
  const store = useStore.getState();
  let run: (() => void) | null = null;

  if (ctrl && !e.shiftKey && (key === "k" || key === "p")) run = () => store.setPalette(!store.palette);
  else if (ctrl && !e.shiftKey && key === "n") run = () => {
    store.setPalette(false);
    void newNote();
  };
  else if (ctrl && key === ",") run = () => store.go({ view: "settings" });
  else if (e.altKey && !ctrl && e.key === "ArrowLeft") run = () => store.back();
  else if (ctrl && e.shiftKey && e.code === "Digit0") run = customCssOff;
  else if (ctrl && e.shiftKey && key === "l") run = () => {
    api.vaultLock().then(
      (status) => useStore.getState().setVault(status),
      (error) => useStore.getState().toast(errorText(error), "error"),
    );
  };
  else if (ctrl && !e.shiftKey && !e.altKey && digit !== null && digit >= 1 && digit <= 7) {
    const view = NUMBER_VIEWS[digit - 1];
    run = () => store.go({ view });
  }

  if (!run) return false;
  e.preventDefault();
  run();
  return true;
}
