// The bridge the native shell injects at document start. Its presence is
// what tells the page that it runs inside the program.

export interface VeskIpc {
  /** This window's label: "main", "quick", "sticky-<id>". */
  label: string;
  /** Rejects with the error sentence (a string). */
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  /** Returns the unlisten function. */
  listen(event: string, cb: (payload: unknown) => void): () => void;
  /** Framework operations (window controls, dialogs, restart, ...): see framework.ts. */
  op(name: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __VESK_IPC__?: VeskIpc;
  }
}

export function nativeIpc(): VeskIpc | undefined {
  return typeof window === "undefined" ? undefined : window.__VESK_IPC__;
}

/** Decided once at load: the preview never runs where the bridge exists. */
export const inShell: boolean = nativeIpc() !== undefined;

/**
 * The preview stands in only on ordinary web pages. On the program's own
 * scheme a missing bridge is a fault, and sample data must not hide it.
 */
export function previewAllowedOn(protocol: string): boolean {
  return protocol === "http:" || protocol === "https:" || protocol === "file:";
}

export const NO_NATIVE_SIDE = "Vesk can't reach its native side.";
