// A recording stand-in for the program's bridge: each command answers from a
// handler, or fails with a sentence, as the native side would.
import type { VeskIpc } from "../bridge/ipc";

export type Reply = (args: Record<string, unknown>) => unknown;

export interface FakeBridge {
  calls: { cmd: string; args: Record<string, unknown> }[];
  handlers: Record<string, Reply>;
  fail(cmd: string, sentence: string): void;
  count(cmd: string): number;
  emit(event: string, payload?: unknown): void;
}

export function installBridge(handlers: Record<string, Reply> = {}, label = "main"): FakeBridge {
  const listeners = new Map<string, Set<(p: unknown) => void>>();
  const bridge: FakeBridge = {
    calls: [],
    handlers: { ...handlers },
    fail(cmd, sentence) {
      bridge.handlers[cmd] = () => {
        throw sentence;
      };
    },
    count: (cmd) => bridge.calls.filter((c) => c.cmd === cmd).length,
    emit(event, payload) {
      listeners.get(event)?.forEach((cb) => cb(payload));
    },
  };
  const ipc: VeskIpc = {
    label,
    async invoke(cmd, args) {
      bridge.calls.push({ cmd, args });
      const handler = bridge.handlers[cmd];
      if (!handler) throw `No fake answer for ${cmd}`;
      return handler(args);
    },
    listen(event, cb) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(cb);
      return () => listeners.get(event)?.delete(cb);
    },
    async op() {
      return null;
    },
  };
  window.__VESK_IPC__ = ipc;
  return bridge;
}

export function removeBridge(): void {
  delete window.__VESK_IPC__;
}
