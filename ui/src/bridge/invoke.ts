// The one road to the native commands. Outside the program the preview chunk
// answers instead; it is loaded only there, on first use.
import { APP_LOCKED, type CommandName } from "../wire/commands";
import { NO_NATIVE_SIDE, nativeIpc, previewAllowedOn } from "./ipc";

type Invoker = (command: string, args: Record<string, unknown>) => Promise<unknown>;

let lockedOutHook: (() => void) | null = null;
let previewInvoker: Promise<Invoker> | null = null;

export function setLockedOutHook(hook: (() => void) | null): void {
  lockedOutHook = hook;
}

function loadPreview(): Promise<Invoker> {
  if (!previewInvoker) {
    previewInvoker = import("../preview/mock").then((m) => m.mockInvoke);
    previewInvoker.catch(() => {
      previewInvoker = null;
    });
  }
  return previewInvoker;
}

function isAppLocked(error: unknown): boolean {
  if (typeof error === "string") return error === APP_LOCKED;
  return error instanceof Error && error.message === APP_LOCKED;
}

export async function invokeCommand<T = unknown>(
  command: CommandName,
  args?: Record<string, unknown>,
): Promise<T> {
  const ipc = nativeIpc();
  try {
    if (ipc) return (await ipc.invoke(command, args ?? {})) as T;
    if (!previewAllowedOn(window.location.protocol)) throw NO_NATIVE_SIDE;
    const preview = await loadPreview();
    return (await preview(command, args ?? {})) as T;
  } catch (error) {
    if (isAppLocked(error) && lockedOutHook) lockedOutHook();
    throw error;
  }
}
