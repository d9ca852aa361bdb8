// The program's updater, reached through the framework operations; loaded only when a check runs.
import { FRAMEWORK_EVENTS, frameworkOp } from "./framework";
import { listenEventPayload } from "./events";

export type UpdateEvent =
  | { event: "Started"; contentLength: number | null }
  | { event: "Progress"; chunkLength: number }
  | { event: "Finished" };

export interface PendingUpdate {
  version: string;
  notes: string | null;
  downloadAndInstall(onEvent: (event: UpdateEvent) => void): Promise<void>;
}

export interface UpdaterClient {
  check(): Promise<PendingUpdate | null>;
  restart(): Promise<void>;
}

function readEvent(payload: unknown): UpdateEvent | null {
  const p = payload as { event?: unknown; contentLength?: unknown; chunkLength?: unknown } | null;
  if (p?.event === "Started") return { event: "Started", contentLength: typeof p.contentLength === "number" ? p.contentLength : null };
  if (p?.event === "Progress" && typeof p.chunkLength === "number") return { event: "Progress", chunkLength: p.chunkLength };
  if (p?.event === "Finished") return { event: "Finished" };
  return null;
}

export const updaterClient: UpdaterClient = {
  async check() {
    const found = (await frameworkOp("update_check")) as { version?: unknown; notes?: unknown } | null;
    if (!found || typeof found.version !== "string") return null;
    const version = found.version;
    return {
      version,
      notes: typeof found.notes === "string" ? found.notes : null,
      async downloadAndInstall(onEvent) {
        const stop = listenEventPayload(FRAMEWORK_EVENTS.updateProgress, (payload) => {
          const event = readEvent(payload);
          if (event) onEvent(event);
        });
        try {
          await frameworkOp("update_install");
        } finally {
          stop();
        }
      },
    };
  },
  async restart() {
    await frameworkOp("app_restart");
  },
};
