import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetStore, useStore } from "../store/store";
import { CHECK_EVERY_MS, FIRST_CHECK_MS, checkForUpdate, installUpdate, setUpdaterForTests, startUpdateSchedule } from "./updateSchedule";
import type { PendingUpdate, UpdateEvent, UpdaterClient } from "../bridge/updaterClient";

// A scripted updater: what check answers, and the events a download sends.
function scripted(offer: { version: string; events?: UpdateEvent[]; fail?: string } | null) {
  const calls = { check: 0, restart: 0 };
  let release: (() => void) | null = null;
  const client: UpdaterClient = {
    async check() {
      calls.check += 1;
      await new Promise<void>((resolve) => (release = resolve));
      if (!offer) return null;
      const update: PendingUpdate = {
        version: offer.version,
        notes: null,
        async downloadAndInstall(onEvent) {
          for (const e of offer.events ?? []) onEvent(e);
          if (offer.fail) throw new Error(offer.fail);
        },
      };
      return update;
    },
    async restart() {
      calls.restart += 1;
    },
  };
  return { client, calls, answer: () => release?.() };
}

const toastTexts = () => useStore.getState().toasts.map((t) => t.text);

beforeEach(() => {
  resetStore();
  vi.useFakeTimers();
});
afterEach(() => {
  setUpdaterForTests(null);
  vi.useRealTimers();
});

describe("the update schedule", () => {
  it("checks 10 s after boot and every 6 hours, only while automatic updates are on", async () => {
    const feed = scripted(null);
    setUpdaterForTests(feed.client);
    startUpdateSchedule();
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS - 1);
    expect(feed.calls.check).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(feed.calls.check).toBe(1);
    feed.answer();
    await vi.advanceTimersByTimeAsync(0);
    useStore.setState({ settings: { ...useStore.getState().settings, autoUpdate: false } });
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS);
    expect(feed.calls.check).toBe(1);
    expect(toastTexts()).toEqual([]);  // scheduled checks stay silent

    // A manual check still runs, and says when there is nothing new.
    const manual = checkForUpdate(true);
    await vi.advanceTimersByTimeAsync(0);
    feed.answer();
    await manual;
    expect(feed.calls.check).toBe(2);
    expect(toastTexts()).toEqual(["You're on the latest Vesk."]);
  });

  it("runs one check for two quick manual ones, and offers what it found", async () => {
    const feed = scripted({ version: "0.6.0" });
    setUpdaterForTests(feed.client);
    const first = checkForUpdate(true);
    const second = checkForUpdate(true);
    await vi.advanceTimersByTimeAsync(0);
    feed.answer();
    await Promise.all([first, second]);
    expect(feed.calls.check).toBe(1);
    const toast = useStore.getState().toasts.at(-1)!;
    expect([toast.id, toast.text, toast.action?.label]).toEqual([-1, "Vesk 0.6.0 is available.", "Update"]);
  });
});

describe("installing", () => {
  async function install(events: UpdateEvent[], fail?: string) {
    const seen: string[] = [];
    const unsubscribe = useStore.subscribe((s) => {
      const text = s.toasts.find((t) => t.id === -1)?.text;
      if (text && text !== seen.at(-1)) seen.push(text);
    });
    const feed = scripted({ version: "0.6.0", events, fail });
    setUpdaterForTests(feed.client);
    const update: PendingUpdate = {
      version: "0.6.0",
      notes: null,
      async downloadAndInstall(onEvent) {
        for (const e of events) onEvent(e);
        if (fail) throw new Error(fail);
      },
    };
    await installUpdate(update);
    unsubscribe();
    return { seen, feed };
  }

  it("shows 10% to 90%, then 99% and installing, never 100%", async () => {
    const chunks: UpdateEvent[] = Array.from({ length: 10 }, () => ({ event: "Progress", chunkLength: 100 }));
    const { seen, feed } = await install([{ event: "Started", contentLength: 1000 }, ...chunks, { event: "Finished" }]);
    expect(seen).toEqual([
      "Downloading Vesk 0.6.0…",
      ...[10, 20, 30, 40, 50, 60, 70, 80, 90, 99].map((p) => `Downloading Vesk 0.6.0… ${p}%`),
      "Installing Vesk 0.6.0…",
      "Vesk 0.6.0 is ready — Restart to update",
    ]);
    useStore.getState().toasts.at(-1)!.action!.run();
    await vi.advanceTimersByTimeAsync(0);
    expect(feed.calls.restart).toBe(1);
  });

  it("shows no percentage when no size is announced", async () => {
    const { seen } = await install([{ event: "Started", contentLength: null }, { event: "Progress", chunkLength: 5 }, { event: "Finished" }]);
    expect(seen.slice(0, 2)).toEqual(["Downloading Vesk 0.6.0…", "Installing Vesk 0.6.0…"]);
  });

  it("shows the failure with Dismiss, which removes the toast", async () => {
    const { seen } = await install([{ event: "Started", contentLength: 10 }], "The update's signature doesn't match.");
    expect(seen.at(-1)).toBe("Couldn't update: The update's signature doesn't match.");
    const toast = useStore.getState().toasts.at(-1)!;
    expect(toast.action?.label).toBe("Dismiss");
    toast.action!.run();
    expect(useStore.getState().toasts).toEqual([]);
  });
});
