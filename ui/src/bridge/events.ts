// Native and framework events. In a browser only the preview sends any (see
// PREVIEW_EVENT); elsewhere nothing arrives and every unsubscribe does nothing.
import { FRAMEWORK_EVENTS } from "./framework";
import { nativeIpc, previewAllowedOn } from "./ipc";
import { PREVIEW_EVENT } from "../wire/previewEvent";

export type Unlisten = () => void;

export function listenEventPayload(name: string, callback: (payload: unknown) => void): Unlisten {
  const ipc = nativeIpc();
  if (ipc) return ipc.listen(name, callback);
  if (typeof window === "undefined" || !previewAllowedOn(window.location.protocol)) return () => {};
  const heard = (e: Event) => {
    const detail = (e as CustomEvent<{ event?: unknown; payload?: unknown } | null>).detail;
    if (detail?.event === name) callback(detail.payload);
  };
  window.addEventListener(PREVIEW_EVENT, heard);
  return () => window.removeEventListener(PREVIEW_EVENT, heard);
}

export function listenEvent(name: string, callback: () => void): Unlisten {
  return listenEventPayload(name, () => callback());
}

export function listenFileDrop(callback: (paths: string[]) => void): Unlisten {
  return listenEventPayload(FRAMEWORK_EVENTS.fileDrop, (payload) => {
    const paths = (payload as { paths?: unknown } | null)?.paths;
    if (!Array.isArray(paths)) return;
    const list = paths.filter((p): p is string => typeof p === "string");
    if (list.length > 0) callback(list);
  });
}
