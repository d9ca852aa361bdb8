// The saves that wait for a pause in typing, and the writes on their way: the page's own lock
// sends them before the lock gate closes, so that the last words typed are kept.

const flushers = new Set<() => void>();
const inFlight = new Set<Promise<unknown>>();

// A write that hangs must not keep the lock from engaging.
export const LOCK_WAIT_MS = 2000;

/** Registers a waiting save's flush; returns the remover. */
export function registerFlusher(flush: () => void): () => void {
  flushers.add(flush);
  return () => flushers.delete(flush);
}

/** Keeps a write in view until it settles. */
export function trackWrite<T>(write: Promise<T>): Promise<T> {
  inFlight.add(write);
  const done = () => inFlight.delete(write);
  write.then(done, done);
  return write;
}

/** Sends every waiting save now and waits (a bounded time) for the writes on their way. */
export async function settleSaves(waitMs = LOCK_WAIT_MS): Promise<void> {
  for (const flush of [...flushers]) flush();
  // The flushed saves start their writes on this turn; a microtask lets chained ones begin.
  await Promise.resolve();
  if (inFlight.size === 0) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, waitMs);
  });
  try {
    await Promise.race([Promise.allSettled([...inFlight]), late]);
  } finally {
    clearTimeout(timer);
  }
}
