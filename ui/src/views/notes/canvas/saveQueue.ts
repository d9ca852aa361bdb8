// Canvas saves, strictly one after another: a save asked for while one runs
// waits, and only the newest waiting canvas is sent.

export type SaveState = "saved" | "saving" | "error";

export interface SaveQueue<T> {
  save(value: T): void;
  /** Resolves once nothing is running or waiting. */
  idle(): Promise<void>;
}

export function createSaveQueue<T>(
  send: (value: T) => Promise<boolean>,
  current: () => T,
  onState: (state: SaveState) => void,
  onSaved?: (value: T) => void,
): SaveQueue<T> {
  let running: Promise<void> | null = null;
  let waiting: { value: T } | null = null;

  const run = async (value: T) => {
    const ok = await send(value);
    if (ok) onSaved?.(value);
    if (waiting) {
      const next = waiting.value;
      waiting = null;
      await run(next);
      return;
    }
    if (!ok) onState("error");
    else if (current() === value) onState("saved");
  };

  return {
    save(value) {
      onState("saving");
      if (running) {
        waiting = { value };
        return;
      }
      running = run(value).finally(() => {
        running = null;
      });
    },
    async idle() {
      while (running) await running;
    },
  };
}
