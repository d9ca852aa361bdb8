// What the main window does when the native side announces a change.
import { useEffect } from "react";
import { newNote, newSticky } from "../store/actions";
import { api } from "../bridge/api";
import { listenEvent, listenEventPayload, listenFileDrop } from "../bridge/events";
import { useStore } from "../store/store";

export function useNativeEvents(): void {
  useEffect(() => {
    const store = () => useStore.getState();
    const off = [
      listenEvent("vesk://quick-note", () => void newNote("")),
      listenEvent("vesk://new-sticky", () => void newSticky()),
      listenEventPayload("vesk://item-changed", (payload) => {
        const { id, from } = (payload ?? {}) as { id?: unknown; from?: unknown };
        // The main window already holds its own changes.
        if (typeof id === "string" && from !== "main") void store().refreshItem(id);
      }),
      listenEvent("vesk://vault-locked", () => {
        api.vaultStatus().then((s) => store().setVault(s), () => {});
      }),
      listenEvent("vesk://restored", () => {
        store().lockedOut();
        void store().init();
      }),
      listenFileDrop((paths) => store().setDropped(paths)),
    ];
    return () => off.forEach((unlisten) => unlisten());
  }, []);
}
