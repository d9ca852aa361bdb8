// Native and framework events. In a browser nothing arrives and every
// unsubscribe does nothing.
import { FRAMEWORK_EVENTS } from "./framework";
import { nativeIpc } from "./ipc";

export type Unlisten = () => void;

export function listenEventPayload(name: string, callback: (payload: unknown) => void): Unlisten {
  const ipc = nativeIpc();
  if (!ipc) return () => {};
  return ipc.listen(name, callback);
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
