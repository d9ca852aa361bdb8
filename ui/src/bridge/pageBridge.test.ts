// The bridge script the Linux program injects into every window (src/platform/gtk/page_bridge.js),
// run as the program runs it, against a recording stand-in for WebKit's message handler: it must
// give the page the `VeskIpc` that ipc.ts declares, and keep its key and raw channel to itself.
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import type { VeskIpc } from "./ipc";

const SCRIPT = readFileSync(
  resolve(dirname(fileURLToPath(import.meta.url)), "../../../src/platform/gtk/page_bridge.js"),
  "utf8",
);
const KEY = "00112233445566778899aabbccddeeff";
const TAKER = "__vesk_take_reply__";
const POSTER = "__vesk_post_request__";

type Posted = { key: string; kind: string; name: string; args: string; mapped: boolean };
type Page = Record<string, unknown> & {
  __VESK_IPC__?: VeskIpc;
  __vesk_ipc_deliver__?: (event: string, payload: string) => void;
  __VESK_IPC_RAW__?: unknown;
};

interface Options {
  protocol?: string;
  host?: string;
  handler?: boolean;
  taker?: (token: string) => unknown;
  poster?: (key: string, text: string, done: (reply: string) => void) => void;
  fetched?: { ok: boolean; status: number; body?: unknown };
  automation?: boolean;
}

// A window of the given origin; `answer` is what the program replies to each posted message.
function load(options: Options = {}, answer: (message: Posted) => string = () => '{"ok":true,"value":null}') {
  const posted: Posted[] = [];
  const fetches: string[] = [];
  const page: Page = {
    fetch: async (url: string) => {
      fetches.push(url);
      const reply = options.fetched ?? { ok: true, status: 200, body: { ok: true, value: null } };
      return { ok: reply.ok, status: reply.status, json: async () => reply.body };
    },
  };
  if (options.handler !== false) {
    page.webkit = {
      messageHandlers: {
        vesk: {
          postMessage(message: Posted) {
            posted.push(message);
            return Promise.resolve(answer(message));
          },
        },
      },
    };
  }
  if (options.taker) page[TAKER] = options.taker;
  if (options.poster) page[POSTER] = options.poster;
  const location = { protocol: options.protocol ?? "vesk:", host: options.host ?? "app" };
  // As web_view.cpp does: the function called with the label, the key, the taker's and the
  // poster's names and the flag.
  const bridge = new Function("window", "location", `return (${SCRIPT});`)(page, location) as (
    ...args: unknown[]
  ) => void;
  bridge("main", KEY, TAKER, POSTER, options.automation ?? false);
  return { page, posted, fetches };
}

describe("the page bridge script", () => {
  it("gives only the program's own scheme a bridge, and only with WebKit's handler", () => {
    const cases: [string, Options, boolean][] = [
      ["our scheme", {}, true],
      ["another scheme", { protocol: "https:" }, false],
      ["another host", { host: "elsewhere" }, false],
      ["no handler", { handler: false }, false],
    ];
    for (const [what, options, bridged] of cases) {
      expect(load(options).page.__VESK_IPC__ !== undefined, what).toBe(bridged);
    }
  });

  it("posts each call with the key, the kind and the arguments as JSON, and settles on the reply", async () => {
    const { page, posted } = load({}, (m) =>
      m.name === "bad" ? '{"ok":false,"error":"That item no longer exists."}' : '{"ok":true,"value":{"n":1}}',
    );
    const ipc = page.__VESK_IPC__!;
    expect(ipc.label).toBe("main");
    await expect(ipc.invoke("items_list", { limit: 2 })).resolves.toEqual({ n: 1 });
    await expect(ipc.op("window_minimize")).resolves.toEqual({ n: 1 });
    await expect(ipc.invoke("bad", {})).rejects.toBe("That item no longer exists.");
    expect(posted.map(({ key, kind, name, args, mapped }) => [key, kind, name, args, mapped])).toEqual([
      [KEY, "invoke", "items_list", '{"limit":2}', false],
      [KEY, "op", "window_minimize", "{}", false],
      [KEY, "invoke", "bad", "{}", false],
    ]);
  });

  it("keeps the key and the extension's reader out of the page's reach", () => {
    const { page } = load({ taker: () => undefined });
    expect(page[TAKER]).toBeUndefined();
    const ipc = page.__VESK_IPC__!;
    expect(Object.isFrozen(ipc)).toBe(true);
    for (const f of [ipc.invoke, ipc.listen, ipc.op, page.__vesk_ipc_deliver__!]) expect(String(f)).not.toContain(KEY);
    expect(page.__VESK_IPC_RAW__).toBeUndefined();
    expect(load({ automation: true }).page.__VESK_IPC_RAW__).toBeDefined();
  });

  it("takes a large reply from the extension when it has one, else fetches it once from the scheme", async () => {
    const taken = load({ taker: (token) => (token === "t1" ? { ok: true, value: "big" } : undefined) }, (m) =>
      m.name === "lost" ? '{"take":"t2"}' : '{"take":"t1"}',
    );
    await expect(taken.page.__VESK_IPC__!.invoke("items_list", {})).resolves.toBe("big");
    expect(taken.posted[0].mapped).toBe(true);
    await expect(taken.page.__VESK_IPC__!.invoke("lost", {})).rejects.toBe(
      "Vesk lost a large reply on its way to the page.",
    );

    const fetched = load({ fetched: { ok: true, status: 200, body: { ok: true, value: [1, 2] } } }, () => '{"fetch":"f1"}');
    await expect(fetched.page.__VESK_IPC__!.invoke("items_list", {})).resolves.toEqual([1, 2]);
    expect(fetched.fetches).toEqual(["vesk://app/_reply/f1"]);

    const gone = load({ fetched: { ok: false, status: 404 } }, () => '{"fetch":"f2"}');
    await expect(gone.page.__VESK_IPC__!.invoke("items_list", {})).rejects.toBe("reply 404");
  });

  it("sends requests through the extension's sender when it has one, and takes every reply by its token", async () => {
    const sent: [string, string][] = [];
    const replies = new Map<string, unknown>([
      ["t0", { ok: true, value: { n: 1 } }],
      ["t1", { ok: false, error: "Wrong master password." }],
    ]);
    const poster = (key: string, text: string, done: (reply: string) => void) => {
      sent.push([key, text]);
      done(`{"take":"t${sent.length - 1}"}`);
    };
    const taker = (token: string) => {
      const reply = replies.get(token);
      replies.delete(token);
      return reply;
    };
    const { page, posted } = load({ taker, poster, automation: true });
    expect(page[POSTER]).toBeUndefined();
    const ipc = page.__VESK_IPC__!;
    for (const f of [ipc.invoke, ipc.op]) expect(String(f)).not.toContain(KEY);
    await expect(ipc.invoke("items_list", { limit: 2 })).resolves.toEqual({ n: 1 });
    await expect(ipc.invoke("vault_unlock", { password: "pw" })).rejects.toBe("Wrong master password.");
    expect(sent).toEqual([
      [KEY, JSON.stringify({ kind: "invoke", name: "items_list", args: '{"limit":2}' })],
      [KEY, JSON.stringify({ kind: "invoke", name: "vault_unlock", args: '{"password":"pw"}' })],
    ]);
    // None went as a script message; the raw channel may still ask for that route.
    expect(posted).toEqual([]);
    const raw = page.__VESK_IPC_RAW__ as { post: (...a: unknown[]) => Promise<string> };
    await raw.post("invoke", "items_list", "{}", false);
    expect(posted.map((m) => m.mapped)).toEqual([false]);

    // The sender alone is no route: its replies are tokens only the reader can take.
    const alone = load({ poster });
    await alone.page.__VESK_IPC__!.invoke("items_list", {});
    expect(alone.posted).toHaveLength(1);
    expect(alone.page[POSTER]).toBeUndefined();
  });

  it("delivers an event to each listener until it unlistens, past one that throws", () => {
    const { page } = load();
    const ipc = page.__VESK_IPC__!;
    const got: unknown[] = [];
    const quiet = console.error;
    console.error = () => {};
    try {
      ipc.listen("vesk://items-changed", () => {
        throw new Error("a listener's fault");
      });
      const stop = ipc.listen("vesk://items-changed", (payload) => got.push(payload));
      page.__vesk_ipc_deliver__!("vesk://items-changed", '{"id":"a"}');
      page.__vesk_ipc_deliver__!("vesk://other", '{"id":"b"}');
      stop();
      page.__vesk_ipc_deliver__!("vesk://items-changed", '{"id":"c"}');
    } finally {
      console.error = quiet;
    }
    expect(got).toEqual([{ id: "a" }]);
  });
});
