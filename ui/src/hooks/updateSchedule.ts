// When the main window checks for updates, and the one toast that offers, follows and finishes one.
import { errorText } from "../bridge/errorText";
import { inShell } from "../bridge/ipc";
import { useStore } from "../store/store";
import type { PendingUpdate, UpdaterClient } from "../bridge/updaterClient";

export const FIRST_CHECK_MS = 10_000;
export const CHECK_EVERY_MS = 21_600_000;

let loadClient: () => Promise<UpdaterClient> = () => import("../bridge/updaterClient").then((m) => m.updaterClient);
let shellPresent = inShell;
let scheduled = false;
let checking = false;
let pending: PendingUpdate | null = null;
let timers: ReturnType<typeof setTimeout>[] = [];

/** Tests drive the flow with a scripted updater, as if inside the program. */
export function setUpdaterForTests(client: UpdaterClient | null): void {
  loadClient = client ? async () => client : () => import("../bridge/updaterClient").then((m) => m.updaterClient);
  shellPresent = client !== null || inShell;
  for (const timer of timers) clearTimeout(timer);
  timers = [];
  scheduled = false;
  checking = false;
  pending = null;
}

export function pendingUpdate(): PendingUpdate | null {
  return pending;
}

export function startUpdateSchedule(): void {
  if (!shellPresent || scheduled) return;
  scheduled = true;
  const tick = () => {
    if (useStore.getState().settings.autoUpdate !== false) void checkForUpdate(false);
  };
  timers.push(setTimeout(() => {
    tick();
    timers.push(setInterval(tick, CHECK_EVERY_MS));
  }, FIRST_CHECK_MS));
}

export async function checkForUpdate(manual: boolean): Promise<void> {
  if (!shellPresent || checking) return;
  checking = true;
  const store = useStore.getState();
  try {
    const client = await loadClient();
    const update = await client.check();
    if (!update) {
      if (manual) store.toast("You're on the latest Vesk.");
      return;
    }
    pending = update;
    store.showUpdateToast(`Vesk ${update.version} is available.`, { label: "Update", run: () => void installUpdate(update) });
  } catch (error) {
    if (manual) store.toast(`Couldn't check for updates: ${errorText(error)}`, "error");
  } finally {
    checking = false;
  }
}

export async function installUpdate(update: PendingUpdate): Promise<void> {
  const store = useStore.getState();
  const version = update.version;
  let total = 0;
  let received = 0;
  let shown = -1;
  store.showUpdateToast(`Downloading Vesk ${version}…`);
  try {
    await update.downloadAndInstall((event) => {
      if (event.event === "Started") {
        total = event.contentLength ?? 0;
      } else if (event.event === "Progress") {
        received += event.chunkLength;
        const percent = total > 0 ? Math.min(99, Math.floor((received / total) * 100)) : -1;
        if (percent === shown) return;
        shown = percent;
        store.showUpdateToast(percent >= 0 ? `Downloading Vesk ${version}… ${percent}%` : `Downloading Vesk ${version}…`);
      } else {
        store.showUpdateToast(`Installing Vesk ${version}…`);
      }
    });
  } catch (error) {
    store.showUpdateToast(`Couldn't update: ${errorText(error)}`, {
      label: "Dismiss",
      run: () => useStore.getState().dismissToast(-1),
    });
    return;
  }
  pending = null;
  store.showUpdateToast(`Vesk ${version} is ready — Restart to update`, {
    label: "Restart",
    run: () => void loadClient().then((client) => client.restart()),
  });
}
