// Run by bench/interaction.sh. Three modes:
//   --seed large|small --root DIR     prints item_create requests for vesk-invoke (and writes the
//                                     Claude sessions of the large set under CLAUDE_CONFIG_DIR)
//   --measure large|small --cache cold|warm ...   drives the real program through WebKitWebDriver,
//                                     writes --out
//   --report FILE...                  prints the figures side by side, each beside its target,
//                                     which the first (the large set, warm) is held to
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { writeClaudeSession } from "../e2e/lib/sessions.mjs";
import { sleep, until, webDriver } from "../e2e/lib/webdriver.mjs";

const has = (name) => process.argv.includes(name);
const opt = (name) => process.argv[process.argv.indexOf(name) + 1];

const SETS = {
  large: { notes: 10000, projects: 40, sessions: 2000, label: "10,000 notes + 2,000 Claude sessions" },
  small: { notes: 10, projects: 0, sessions: 0, label: "10 notes" },
};
const projectDir = (root, n) => join(root, "work", `station-${n}`);
const TYPED = "mise en place, then the stock; ";

function seed(set, root) {
  const sizes = SETS[set];
  const words = "plan review merge deploy cache query index render window thread budget kitchen design release note build test fix".split(" ");
  let s = 7;
  const next = () => (s = (s * 1103515245 + 12345) % 2147483648);
  const out = [];
  for (let i = 0; i < sizes.projects; i++) {
    mkdirSync(projectDir(root, i), { recursive: true });
    out.push({ cmd: "item_create", args: { input: { kind: "project", title: `Station ${i}`, data: { path: projectDir(root, i), status: "active" } } } });
  }
  for (let i = 0; i < sizes.notes; i++) {
    const body = Array.from({ length: 80 + (next() % 221) }, () => words[next() % words.length]).join(" ");
    out.push({ cmd: "item_create", args: { input: { kind: "note", title: `Note ${i}`, body } } });
  }
  // Sessions of about 40 KB across the projects' folders and ten folders no project holds.
  const start = Date.now() - 30 * 86_400_000;
  for (let i = 0; i < sizes.sessions; i++) {
    const folder = i % 50 < sizes.projects ? projectDir(root, i % 50) : join(root, "work", `loose-${i % 50}`);
    const id = `${i.toString(16).padStart(8, "0")}-5a40-4b8f-9e12-6f0a1b2c3d4e`;
    writeClaudeSession({ claudeHome: process.env.CLAUDE_CONFIG_DIR, cwd: folder, id, entries: 12, seed: i + 1,
      firstPrompt: `Port the scheduler ${i} to the new queue`, startMs: start + i * 1_200_000 });
  }
  for (const r of out) console.log(JSON.stringify(r));
}

// What Mesa's shader cache holds before a start, in KB: none in a fresh home.
function shaderCacheKB() {
  const root = join(process.env.XDG_CACHE_HOME || join(process.env.HOME, ".cache"));
  let bytes = 0;
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      const st = statSync(path);
      if (st.isDirectory()) walk(path); else bytes += st.size;
    }
  };
  if (existsSync(root)) for (const name of readdirSync(root)) if (name.startsWith("mesa_shader_cache")) walk(join(root, name));
  return Math.round(bytes / 1024);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const pct = (xs, p) => { const v = [...xs].sort((a, b) => a - b); return v[Math.min(v.length - 1, Math.floor(p * v.length))]; };

// In-page pieces shared by the scripts below. A timer queued from a frame callback runs once that
// frame has been painted. A MessageChannel's message is no such mark here: WebKitGTK can deliver it
// well after that, behind work queued after it, so it is kept only as the earlier figure.
const PAGE = `const frame = () => new Promise((r) => requestAnimationFrame(r));
  const afterPaint = () => new Promise((r) => setTimeout(r, 0));
  const posted = () => new Promise((r) => { const c = new MessageChannel(); c.port1.onmessage = () => r(performance.now()); c.port2.postMessage(0); });
  let byMessage = null;
  const painted = async (test, ms) => { const end = performance.now() + ms;
    for (;;) { await frame(); if (test()) { byMessage = posted(); await afterPaint(); return true; } if (performance.now() > end) return false; } };`;

// Ctrl K, then the first painted frame with the palette's input; Escape closes it again.
const PALETTE = `const done = arguments[arguments.length - 1]; ${PAGE}
  (async () => {
    const t0 = performance.now();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, bubbles: true, cancelable: true }));
    if (!await painted(() => document.querySelector('.p-dialog .p-input'), 5000)) return done({ error: 'no palette' });
    const ms = performance.now() - t0;
    const viaMessage = (await byMessage) - t0;
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    await painted(() => !document.querySelector('.p-dialog'), 5000);
    done({ ms, viaMessage });
  })();`;

// The first search after start, and a note saved every 100 ms while it runs (the first 50 ms in).
const FIRST_SEARCH = `const done = arguments[arguments.length - 1]; const id = arguments[0];
  const ipc = window.__VESK_IPC__;
  (async () => {
    const t0 = performance.now();
    let searched = 0;
    const search = ipc.invoke('search_all', { query: 'scheduler queue', limit: 12 }).then((hits) => { searched = performance.now() - t0; return hits; });
    await new Promise((r) => setTimeout(r, 50));
    const saves = [];
    do {
      const s0 = performance.now();
      await ipc.invoke('item_update', { id, patch: { body: 'saved while the first search runs ' + saves.length } });
      if (searched === 0 || saves.length === 0) saves.push(performance.now() - s0);
      await new Promise((r) => setTimeout(r, 100));
    } while (searched === 0);
    const hits = await search;
    done({ search: searched, saves, sessionHits: hits.filter((h) => h.kind === 'session').length });
  })().catch((e) => done({ error: String(e) }));`;

// Clicks a sidebar link and answers the first painted frame where `settled` holds.
const VIEW = `const done = arguments[arguments.length - 1]; ${PAGE}
  const [label, settledCss, busyCss] = arguments;
  (async () => {
    const link = [...document.querySelectorAll('.f-sidebar .f-nav-label')].find((n) => n.textContent === label);
    if (!link) return done({ error: 'no ' + label + ' link' });
    const t0 = performance.now();
    link.closest('button, a').click();
    const ok = await painted(() => document.querySelector(settledCss) && !(busyCss && document.querySelector(busyCss)), 20000);
    done(ok ? { ms: performance.now() - t0 } : { error: label + ' never settled' });
  })();`;

// The page's start-up: the document loaded, then each boot mark (ms from the navigation's start).
// Our scheme's responses are not in the resource timings, so the marks carry the rest.
const BOOT = `const nav = performance.getEntriesByType('navigation')[0];
  const out = { document: nav ? nav.responseEnd : null };
  for (const m of performance.getEntriesByType('mark')) if (m.name.startsWith('vesk-boot-')) out[m.name.slice(10)] = m.startTime;
  return out;`;

// Records every frame gap and each keystroke's time to its painted frame.
const WATCH = `${PAGE}
  const w = window.__bench = { gaps: [], typed: [], on: true };
  let last = 0;
  const tick = (t) => { if (last) w.gaps.push([last, t - last]); last = t; if (w.on) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  document.addEventListener('input', () => { const t = performance.now(); frame().then(afterPaint).then(() => w.typed.push([t, performance.now() - t])); }, true);
  return true;`;

async function measure(set) {
  const driver = opt("--driver");
  const cache = opt("--cache") || "cold";
  const shaderKB = shaderCacheKB();
  const runs = Math.max(3, Number(opt("--runs") || 7));
  let session = "";
  const { wd, exec } = webDriver(driver, () => session);
  // A page over 10,000 items on a busy machine loads and answers slower than the shared helpers wait.
  const invoke = (cmd, args = {}) => wd("POST", `/session/${session}/execute/async`, {
    script: `const done = arguments[arguments.length - 1];
      window.__VESK_IPC__.invoke(arguments[0], arguments[1]).then((v) => done({ ok: v }), (e) => done({ err: String(e) }));`,
    args: [cmd, args] }, 120000);
  const navigate = (url) => wd("POST", `/session/${session}/url`, { url }, 120000);
  const asyncExec = (script, args = []) => wd("POST", `/session/${session}/execute/async`, { script, args }, 130000);
  const el = async (css) => Object.values(await wd("POST", `/session/${session}/element`, { using: "css selector", value: css }))[0];
  const type = async (css, text) => wd("POST", `/session/${session}/element/${await el(css)}/value`, { text });
  try {
    await until("WebKitWebDriver listening", async () => (await fetch(driver + "/status", { signal: AbortSignal.timeout(1000) })).ok, 10000);
    const value = await wd("POST", "/session", { capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: opt("--program"), args: [] } } } }, 60000);
    session = value.sessionId;
    await wd("POST", `/session/${session}/timeouts`, { script: 120000 });
    await until("the bridge", () => exec("return !!window.__VESK_IPC__"), 30000);
    const settings = await invoke("settings_get");
    await invoke("settings_set", { settings: { ...settings.ok, onboarded: true } });
    await navigate("vesk://app/index.html");
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 30000);
    // The reload's start-up, step by step from the navigation's start (the page's own marks).
    await until("the first frame", () => exec("return performance.getEntriesByName('vesk-boot-frame').length > 0"), 30000);
    const boot = await exec(BOOT);
    const notes = (await invoke("items_list")).ok.filter((i) => i.kind === "note");
    // Let the start-up work (the home's session reads, the palette's idle build) finish first.
    await until("the home settled", () => exec("return !!document.querySelector('.today-view') && !document.querySelector('.today-view .w-loading')"), 60000);
    await sleep(1500);

    const out = { set, cache, shaderKB, label: SETS[set].label, notes: notes.length, boot };
    const first = await asyncExec(FIRST_SEARCH, [notes[0].id]);
    if (first.error) throw new Error(first.error);
    out.firstSearch = first;

    const palette = [];
    const paletteByMessage = [];
    for (let i = 0; i < runs; i++) {
      const r = await asyncExec(PALETTE);
      if (r.error) throw new Error(r.error);
      palette.push(r.ms);
      paletteByMessage.push(r.viaMessage);
      await sleep(200);
    }
    out.palette = palette;
    out.paletteByMessage = paletteByMessage;

    const today = [];
    const agents = [];
    for (let i = 0; i < runs; i++) {
      const a = await asyncExec(VIEW, ["Agents", ".agents-view .a-folder-list, .agents-view .w-empty, .agents-view .p-tickets", ".agents-view .w-loading"]);
      if (a.error) throw new Error(a.error);
      agents.push(a.ms);
      await sleep(300);
      const t = await asyncExec(VIEW, ["Today", ".today-view", ""]);
      if (t.error) throw new Error(t.error);
      today.push(t.ms);
      await sleep(300);
    }
    out.today = today;
    out.agents = agents;

    // A fresh note, its writer, and one character every 120 ms, then the debounced save.
    await exec("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'n', ctrlKey: true, bubbles: true, cancelable: true })); return true;");
    await until("a fresh note", () => exec("return document.activeElement && document.activeElement.classList.contains('note-title-input')"), 10000);
    const title = `Bench note ${cache}`;
    await type(".note-title-input", `${title}\uE007`);
    await until("the writer", () => exec("return !!document.querySelector('.rich-writer textarea')"), 5000);
    await exec(WATCH);
    await sleep(1000);
    const typingFrom = await exec("return performance.now()");
    for (const ch of TYPED) {
      await type(".rich-writer textarea", ch);
      await sleep(120);
    }
    const typingTo = await exec("return performance.now()");
    // The writer saves 600 ms after the last keystroke; nothing else runs in the 2.5 s after it.
    // (The bridge object is frozen, so the save itself cannot be watched from the page.)
    await sleep(2500);
    const w = await exec("window.__bench.on = false; return window.__bench");
    const saved = (await invoke("items_list")).ok.find((i) => i.title === title);
    if (!saved || !saved.body.includes(TYPED.trim())) throw new Error("the debounced save did not land");
    const gapsIn = (from, to) => w.gaps.filter(([at, gap]) => at + gap >= from && at <= to).map(([, gap]) => gap);
    out.typed = w.typed.filter(([t]) => t >= typingFrom && t <= typingTo).map(([, ms]) => ms);
    out.typingFrame = Math.max(0, ...gapsIn(typingFrom, typingTo));
    out.typingP95 = pct(gapsIn(typingFrom, typingTo), 0.95);
    out.saveFrame = Math.max(0, ...gapsIn(typingTo, typingTo + 2500));
    out.idleGap = median(gapsIn(typingFrom - 1000, typingFrom));
    writeFileSync(opt("--out"), JSON.stringify(out));
    console.log(`interaction: ${set}, ${cache}, measured (${out.typed.length} keystrokes; Mesa's shader cache held ${shaderKB} KB at the start)`);
  } finally {
    if (session) await wd("DELETE", `/session/${session}`).catch(() => {});
  }
}

function report(files) {
  const read = (f) => { try { return JSON.parse(readFileSync(f, "utf8")); } catch { return null; } };
  const runs = files.map(read);
  const large = runs[0];
  if (!large) {
    console.log("interaction: no figures for the large data set, warm");
    return true;
  }
  const ms = (v) => (v === undefined || v === null ? "-" : `${v.toFixed(1)} ms`);
  let missed = false;
  const line = (name, f, target, ok) => {
    if (ok === false) missed = true;
    const cells = runs.map((o) => { try { return o ? f(o) : "-"; } catch { return "-"; } });
    console.log(`${name.padEnd(46)} ${cells.map((c) => c.padStart(18)).join(" ")}   ${target}${ok === false ? "   MISSED" : ""}`);
  };
  const compositing = process.env.WEBKIT_DISABLE_COMPOSITING_MODE ? "compositing off" : "compositing on";
  console.log(`interaction in the real program (WebKitGTK, Xvfb, ${compositing}), page time from the input to the painted frame`);
  console.log(`${"".padEnd(46)} ${runs.map((o) => (o ? o.label.split(" + ")[0] : "-").padStart(18)).join(" ")}`);
  line("", (o) => `${o.cache} (${o.shaderKB} KB)`, "target (first column)");
  const pal = (o) => median(o.palette);
  line(`Ctrl K to the palette painted, median of ${large.palette.length}`, (o) => ms(pal(o)), "<= 30 ms", pal(large) <= 30);
  line("  first opening", (o) => ms(o.palette[0]), "(reported)");
  line("  the same by a posted message, median", (o) => ms(median(o.paletteByMessage)), "(reported)");
  line("first search after start", (o) => ms(o.firstSearch.search), `(reported; ${large.firstSearch.sessionHits} session hits)`);
  const worst = (o) => Math.max(...o.firstSearch.saves);
  line(`  note saves during it: median`, (o) => ms(median(o.firstSearch.saves)), "(reported)");
  line("  note saves during it: slowest", (o) => ms(worst(o)), "<= 50 ms", worst(large) <= 50);
  line("Today painted, median", (o) => ms(median(o.today)), "<= 50 ms", median(large.today) <= 50);
  line("Agents settled, median", (o) => ms(median(o.agents)), "<= 100 ms", median(large.agents) <= 100);
  line("typed character to its frame, p50", (o) => ms(pct(o.typed, 0.5)), "(reported)");
  line("typed character to its frame, p95", (o) => ms(pct(o.typed, 0.95)), "(reported)");
  line("frame while typing, p95", (o) => ms(o.typingP95), "(reported)");
  line("longest frame while typing", (o) => ms(o.typingFrame), "<= 50 ms", large.typingFrame <= 50);
  line("longest frame while a debounced save lands", (o) => ms(o.saveFrame), "<= 50 ms", large.saveFrame <= 50);
  line("idle frame gap, median", (o) => ms(o.idleGap), "(the display's pace)");
  console.log("");
  console.log("the page's start-up after a reload, ms from the navigation's start (where the time goes)");
  const step = (name, f) => line(name, (o) => ms(f(o.boot)), "(reported)");
  step("document loaded", (b) => b.document);
  step("the page's code loaded and run", (b) => b.code);
  step("settings, app and lock replies", (b) => b.settings);
  step("items, links and lockbox replies", (b) => b.data);
  step("ready (the first render follows)", (b) => b.ready);
  step("the frame before the window shows", (b) => b.frame);
  console.log(missed ? "interaction bench: OUTSIDE targets" : "interaction bench: within targets");
  return missed;
}

if (has("--seed")) seed(opt("--seed"), opt("--root"));
else if (has("--measure")) {
  await measure(opt("--measure")).catch((error) => {
    console.log(`interaction: the ${opt("--measure")} run broke off: ${error.message}`);
    process.exitCode = 1;
  });
} else if (has("--report")) {
  process.exitCode = report(process.argv.slice(process.argv.indexOf("--report") + 1)) ? 1 : 0;
}
