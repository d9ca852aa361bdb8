// Large replies, measured in the page (run by bench/large_reply.sh): items_list at 10,000 notes
// from the request to the parsed list, on the extension's route (the sealed memory file, parsed
// in the web process) and on the scheme's (the token, then a fetch of our scheme), each beside
// JSON.parse of the same text in the same page. Rounds are rotated; medians are printed.
import { until, webDriver } from "../e2e/lib/webdriver.mjs";

const NOTES = 10_000;
const TARGET = 3;

if (process.argv.includes("--seed")) {
  // The notes of bench/startup.sh: 80-300 words each.
  const words = "plan review merge deploy cache query index render window thread budget kitchen design release note build test fix".split(" ");
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  const out = [];
  for (let i = 0; i < NOTES; i++) {
    const n = 80 + (next() % 221);
    const body = Array.from({ length: n }, () => words[next() % words.length]).join(" ");
    out.push(JSON.stringify({ cmd: "item_create", args: { input: { kind: "note", title: `Note ${i}`, body } } }));
  }
  process.stdout.write(out.join("\n") + "\n");
}

const opt = (name) => process.argv[process.argv.indexOf(name) + 1];
const driver = opt("--driver");
const runs = Math.max(3, Number(opt("--runs") || 7));

let session = "";
const { wd, exec } = webDriver(driver, () => session);
const asyncExec = (script, args = []) => wd("POST", `/session/${session}/execute/async`, { script, args }, 130000);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];

// One round in the page: each route in the given order, then the parse of the same text.
// `command` is the time to the scheme route's token: the native answer and a small message.
const ROUND = `const done = arguments[arguments.length - 1];
  const order = arguments[0];
  const raw = window.__VESK_IPC_RAW__;
  const settle = (r) => { if (!r.ok) throw new Error(r.error); return r.value; };
  const routes = {
    async extension() {
      const t0 = performance.now();
      const reply = JSON.parse(await raw.post('invoke', 'items_list', '{}', true));
      if (typeof reply.take !== 'string') throw new Error('no extension: ' + JSON.stringify(reply).slice(0, 80));
      const list = settle(raw.take(reply.take));
      return { ms: performance.now() - t0, list };
    },
    async scheme() {
      const t0 = performance.now();
      const reply = JSON.parse(await raw.post('invoke', 'items_list', '{}', false));
      const command = performance.now() - t0;
      const list = settle(await (await raw.fetch('vesk://app/_reply/' + reply.fetch, { cache: 'no-store' })).json());
      return { ms: performance.now() - t0, command, list };
    },
  };
  (async () => {
    const out = {};
    let text = '';
    for (const name of order) {
      const r = await routes[name]();
      if (r.list.length < ${NOTES}) throw new Error(name + ' answered ' + r.list.length + ' items');
      out[name] = r.ms;
      if (r.command !== undefined) out.command = r.command;
      if (!text) text = JSON.stringify(r.list);
      await new Promise((r) => setTimeout(r, 50));
    }
    const t0 = performance.now();
    const parsed = JSON.parse(text);
    out.parse = performance.now() - t0;
    out.bytes = text.length;
    out.items = parsed.length;
    done(out);
  })().catch((e) => done({ error: String(e && e.message ? e.message : e) }));`;

async function main() {
  await until("WebKitWebDriver listening", async () => (await fetch(driver + "/status", { signal: AbortSignal.timeout(1000) })).ok, 10000);
  const value = await wd("POST", "/session", { capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: opt("--program"), args: [] } } } });
  session = value.sessionId;
  await wd("POST", `/session/${session}/timeouts`, { script: 120000 });
  await until("the bridge", () => exec("return !!window.__VESK_IPC__ && !!window.__VESK_IPC_RAW__"), 15000);
  await new Promise((r) => setTimeout(r, 3000));  // past the start-up's own list

  const names = ["extension", "scheme"];
  const rounds = [];
  for (let i = 0; i < runs + 1; i++) {
    const order = i % 2 ? [...names].reverse() : names;
    const r = await asyncExec(ROUND, [order]);
    if (r.error) throw new Error(r.error);
    if (i > 0) rounds.push(r);  // the first warms the page and the caches
  }
  const of = (k) => median(rounds.map((r) => r[k]));
  const parse = of("parse");
  const command = of("command");
  let missed = false;
  const line = (name, value, target = "", ok = true) => {
    if (!ok) missed = true;
    console.log(`${name.padEnd(60)} ${value.padStart(20)}   ${target}${ok ? "" : "   MISSED"}`);
  };
  console.log(`large reply: items_list at ${rounds[0].items.toLocaleString("en")} notes, ${(rounds[0].bytes / 1e6).toFixed(1)} MB of JSON (WebKitGTK, Xvfb), medians of ${rounds.length} rounds`);
  line("JSON.parse of the same text in the page", `${parse.toFixed(1)} ms`, "(the floor)");
  line("the command until its token (native answer, small message)", `${command.toFixed(1)} ms`, "(reported)");
  for (const [name, what] of [["extension", "web-process extension, sealed memory file"], ["scheme", "token, then a fetch of our scheme"]]) {
    const total = of(name);
    // The whole way, as the page meets it, is the measure; the route alone (what the bridge adds
    // to the command's own answer) is shown beside it.
    // Each round's ratio to the parse of the same round, so a busy moment falls on both.
    const ratio = median(rounds.map((r) => r[name] / r.parse));
    const route = median(rounds.map((r) => r[name] - r.command));
    const ok = name !== "extension" || ratio <= TARGET;
    line(`${what}: request to parsed`, `${total.toFixed(1)} ms = ${ratio.toFixed(1)}×`,
      name === "extension" ? `target ≤ ${TARGET}× JSON.parse` : "(reported)", ok);
    line(`  less the command's own answer`, `${route.toFixed(1)} ms = ${(route / parse).toFixed(1)}×`, "(reported)");
  }
  await wd("DELETE", `/session/${session}`).catch(() => {});
  return missed;
}

if (!process.argv.includes("--seed")) {
  main().then((missed) => process.exit(missed ? 1 : 0), (e) => {
    console.error(`large reply: ${e && e.message ? e.message : e}`);
    process.exit(1);
  });
}
