// Runs before every test file: a file that leaves a timer, an interval or an animation frame
// behind fails, naming where it was started. Such a leftover fires after the file's environment
// is gone and breaks some other run with an error nobody can place.
import { afterAll } from "vitest";

type Kind = "timeout" | "interval" | "animation frame";
const pending = new Map<unknown, { kind: Kind; from: string }>();
// While the file's end resets the page, which of its leftovers that reset called off.
let calledOff: Set<unknown> | null = null;

// The first frame of the caller outside this file and the libraries: where the timer was asked for.
function origin(): string {
  const lines = (new Error().stack ?? "").split("\n").slice(1);
  const own = lines.find((l) => !l.includes("/src/test/leaks.ts") && !l.includes("node_modules") && l.includes("/src/"));
  return (own ?? lines[2] ?? "").trim().replace(/^at /, "");
}

const g = globalThis as typeof globalThis & Record<string, unknown>;
const realSetTimeout = g.setTimeout;
const realClearTimeout = g.clearTimeout;
const realSetInterval = g.setInterval;
const realClearInterval = g.clearInterval;

function forgetting<F extends (id?: never) => void>(real: F): F {
  return ((id?: unknown) => {
    calledOff?.add(key(id));
    pending.delete(key(id));
    real(id as never);
  }) as F;
}

g.setTimeout = ((fn: (...a: unknown[]) => void, ms?: number, ...args: unknown[]) => {
  const id = realSetTimeout(
    (...a: unknown[]) => {
      pending.delete(key(id));
      if (typeof fn === "function") fn(...a);
    },
    ms,
    ...args,
  );
  pending.set(key(id), { kind: "timeout", from: origin() });
  return id;
}) as typeof setTimeout;
g.clearTimeout = forgetting(realClearTimeout);
g.setInterval = ((fn: (...a: unknown[]) => void, ms?: number, ...args: unknown[]) => {
  const id = realSetInterval(fn, ms, ...args);
  pending.set(key(id), { kind: "interval", from: origin() });
  return id;
}) as typeof setInterval;
g.clearInterval = forgetting(realClearInterval);

// Node's timers are objects and may be cleared by their number as well.
function key(id: unknown): unknown {
  return typeof id === "object" && id !== null && Symbol.toPrimitive in id ? Number(id) : id;
}

if (typeof g.requestAnimationFrame === "function") {
  const realRequest = g.requestAnimationFrame.bind(globalThis);
  const realCancel = g.cancelAnimationFrame.bind(globalThis);
  g.requestAnimationFrame = (fn: FrameRequestCallback) => {
    const id = realRequest((t) => {
      pending.delete(`frame ${id}`);
      fn(t);
    });
    pending.set(`frame ${id}`, { kind: "animation frame", from: origin() });
    return id;
  };
  g.cancelAnimationFrame = (id: number) => {
    calledOff?.add(`frame ${id}`);
    pending.delete(`frame ${id}`);
    realCancel(id);
  };
}

// The runner hands fixtures first; the file comes second.
afterAll(async ({}, suite) => {
  // The end of a file is the end of the page: what lives as long as the page stops here. What
  // was pending when the file ended counts, even if it fires while the reset loads.
  // One turn first: the DOM's own zero-delay tasks (selection events) are not the file's.
  await new Promise((resolve) => realSetTimeout(resolve, 0));
  const atEnd = new Map(pending);
  calledOff = new Set();
  const [{ resetStore }, { cancelNativeLook }] = await Promise.all([import("../store/store"), import("../hooks/applyLook")]);
  resetStore();
  cancelNativeLook();
  const stopped = calledOff;
  calledOff = null;
  const leftovers = [...atEnd].filter(([id]) => !stopped.has(id)).map(([, p]) => p);
  pending.clear();
  if (leftovers.length === 0) return;
  const file = "filepath" in suite ? String(suite.filepath) : suite.name;
  const left = leftovers.map((p) => `  a ${p.kind} from ${p.from}`);
  throw new Error(`${file} left ${left.length} pending when it ended:\n${left.join("\n")}`);
});
