// The pieces of a WebKitWebDriver session that the end-to-end run and the benchmarks share.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `test` every 100 ms until it gives a truthy value; a throw counts as not yet.
export async function until(what, test, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await test().catch(() => undefined);
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${ms} ms`);
    await sleep(100);
  }
}

// Commands against the driver at `url`; `session` answers the current session id.
export function webDriver(url, session) {
  async function wd(method, path, body, ms = 30000) {
    const response = await fetch(url + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(ms),
    });
    const json = await response.json();
    if (json.value && json.value.error) throw new Error(`${json.value.error}: ${json.value.message}`);
    return json.value;
  }
  const exec = (script, args = []) => wd("POST", `/session/${session()}/execute/sync`, { script, args });
  // Runs `body` (an async function text) in the page; it gets `ipc` and answers its value.
  const inPage = (body, args = []) =>
    wd("POST", `/session/${session()}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
        const ipc = window.__VESK_IPC__;
        (${body})(ipc, ...Array.from(arguments).slice(0, -1)).then((v) => done({ ok: v }), (e) => done({ err: String(e) }));`,
      args,
    });
  const invoke = (cmd, args = {}) => inPage("(ipc, c, a) => ipc.invoke(c, a)", [cmd, args]);
  const navigate = (to) => wd("POST", `/session/${session()}/url`, { url: to });
  const screenshot = async (folder, name) => {
    const png = await wd("GET", `/session/${session()}/screenshot`);
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, `${name}.png`), Buffer.from(png, "base64"));
  };
  return { wd, exec, inPage, invoke, navigate, screenshot };
}
