// Drives the real program (run by bench/session_drawer.sh) through WebKitWebDriver: opens a
// 2,000-entry session in the drawer from the project page and prints the figures beside targets.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { writeClaudeSession } from "../e2e/lib/sessions.mjs";
import { until, webDriver } from "../e2e/lib/webdriver.mjs";

const opt = (name) => process.argv[process.argv.indexOf(name) + 1];
const driver = opt("--driver");
const root = opt("--root");
const runs = Math.max(2, Number(opt("--runs") || 7));
// A cold start (a fresh home) only prints its first opening; a warm one is held to the targets.
const cold = process.argv.includes("--cache") && opt("--cache") === "cold";
const ENTRIES = 2000;
// The first entries, from the click: the drawer's first screen is drawn at once.
const FIRST_TARGET_MS = 100;
const MARK = "vesk:transcript-markdown";

let session = "";
const { wd, exec, inPage, invoke, navigate, screenshot } = webDriver(driver, () => session);
// SHOTS=folder keeps pictures of the drawer: its first screen, and part way down once every slice is in.
const shots = process.env.SHOTS;
const click = (css, text = "") => exec(`const e = [...document.querySelectorAll(arguments[0])].find((n) => n.textContent.includes(arguments[1]));
  if (e) e.click(); return !!e;`, [css, text]);

// Clicks the rail's ticket and answers, in page milliseconds from the click: the first frame with
// the drawer, the first painted frame with the transcript's entries, and each frame until then
// (when its callback ran, the style and layout it forced, when the frame was painted).
const OPEN = `const done = arguments[arguments.length - 1];
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  // A timer queued from a frame callback runs once that frame has been painted. A MessageChannel's
  // message is no such mark here: WebKitGTK can deliver it well after that, behind the render of the
  // next slice queued after it, so it is kept only as the earlier figure, printed beside this one.
  const afterPaint = () => new Promise((r) => setTimeout(r, 0));
  const posted = () => new Promise((r) => { const c = new MessageChannel(); c.port1.onmessage = () => r(performance.now()); c.port2.postMessage(0); });
  let byMessage = null;
  (async () => {
    const ticket = document.querySelector('.project-page .w-ticket');
    if (!ticket) return done({ error: 'no ticket on the rail' });
    const t0 = performance.now();
    ticket.click();
    const clicked = performance.now() - t0;
    let shown = 0;
    let painted = 0;
    const frames = [];
    while (!painted) {
      await frame();
      const at = performance.now();
      document.body.getBoundingClientRect();
      const layout = performance.now() - at;
      const drawer = !!document.querySelector('.session-drawer');
      const entries = document.querySelectorAll('.session-drawer .t-entry').length > 0;
      if (entries) byMessage = posted();
      await afterPaint();
      const after = performance.now() - t0;
      frames.push({ at: at - t0, layout, after });
      if (drawer && !shown) shown = after;
      if (entries) painted = after;
      if (performance.now() - t0 > 20000) return done({ error: 'the transcript never came' });
    }
    const first = document.querySelectorAll('.session-drawer .t-entry').length;
    // The rest follows a slice a frame; the body is busy until the last one is in.
    while (document.querySelector('.session-drawer .transcript').getAttribute('aria-busy') === 'true') await frame();
    await afterPaint();
    const all = performance.now() - t0;
    const note = document.querySelector('.session-drawer .d-note');
    // The page's own marks of the opening's steps, from the click.
    const steps = {};
    for (const m of performance.getEntriesByType('mark')) {
      const step = /^vesk:drawer-(.+)$/.exec(m.name)?.[1];
      if (step && m.startTime >= t0 && !(step in steps)) steps[step] = m.startTime - t0;
    }
    done({ byMessage: (await byMessage) - t0, clicked, steps, frames, shown, painted, all, first, note: note ? note.textContent : '', blocks: document.querySelectorAll('.session-drawer .t-entry').length });
  })();`;

// Scrolls the transcript from top to bottom by STEP pixels a frame, answering the frame gaps; a
// machine too busy to get there in 60 s answers the frames so far.
const SCROLL = `const done = arguments[arguments.length - 1];
  const step = arguments[0];
  const body = document.querySelector('.session-drawer .d-body');
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  (async () => {
    body.scrollTop = 0;
    await frame();
    const gaps = [];
    let last = await frame();
    const end = last + 60000;
    while (body.scrollTop + body.clientHeight < body.scrollHeight - 1 && last < end) {
      body.scrollTop += step;
      const now = await frame();
      gaps.push(now - last);
      last = now;
    }
    done({ gaps, height: body.scrollHeight });
  })();`;

const asyncExec = (script, args = []) => wd("POST", `/session/${session}/execute/async`, { script, args }, 130000);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(p * s.length))]; };

async function main() {
  await until("WebKitWebDriver listening", async () => (await fetch(driver + "/status", { signal: AbortSignal.timeout(1000) })).ok, 10000);
  const value = await wd("POST", "/session", { capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: opt("--program"), args: [] } } } });
  session = value.sessionId;
  await wd("POST", `/session/${session}/timeouts`, { script: 120000 });
  await until("the bridge", () => exec("return !!window.__VESK_IPC__"), 15000);

  const cwd = join(root, "work/long-haul");
  mkdirSync(cwd, { recursive: true });
  const file = writeClaudeSession({ claudeHome: process.env.CLAUDE_CONFIG_DIR, cwd, id: "3c9d7e21-5a40-4b8f-9e12-6f0a1b2c3d4e", entries: ENTRIES, firstPrompt: "Port the scheduler to the new queue" });
  // The warm start finds the project the cold one made.
  const listed = await invoke("items_list");
  if (!listed.ok.some((i) => i.kind === "project" && i.title === "Long haul")) {
    const settings = await invoke("settings_get");
    await invoke("settings_set", { settings: { ...settings.ok, onboarded: true } });
    const made = await invoke("item_create", { input: { kind: "project", title: "Long haul", data: { path: cwd, status: "active" } } });
    if (!made.ok) throw new Error(JSON.stringify(made));
  }
  await navigate("vesk://app/index.html");
  await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
  await until("the Projects link", () => click(".f-sidebar button", "Projects"), 8000);
  await until("the project card", () => click(".p-card", "Long haul"), 8000);
  await until("the ticket on the rail", () => exec("return !!document.querySelector('.project-page .w-ticket')"), 15000);

  // The frame rate of the idle page, as the yardstick for the figures below.
  const idle = await asyncExec(`const done = arguments[arguments.length - 1];
    const gaps = []; let last = 0;
    const tick = (t) => { if (last) gaps.push(t - last); last = t; if (gaps.length < 60) requestAnimationFrame(tick); else done(gaps); };
    requestAnimationFrame(tick);`);

  // The bridge alone (a command with a tiny reply), and the same read with a one-entry reply.
  const timeOf = (cmd, args) => inPage(`async (ipc, c, a) => { const t0 = performance.now(); const r = await ipc.invoke(c, a); return [performance.now() - t0, JSON.stringify(r).length]; }`, [cmd, args]);
  const bridge = [];
  const single = [];
  let replySize = 0;
  for (let i = 0; i < runs; i++) {
    bridge.push((await timeOf("app_info", {})).ok[0]);
    single.push((await timeOf("agent_transcript", { file, limit: 1 })).ok[0]);
    replySize = (await timeOf("agent_transcript", { file, limit: 600 })).ok[1];
  }
  const command = [];
  for (let i = 0; i < runs; i++) {
    const t = await inPage(`async (ipc, file) => { const t0 = performance.now(); const r = await ipc.invoke('agent_transcript', { file, limit: 600 }); return [performance.now() - t0, r.entries.length, r.total]; }`, [file]);
    if (!t.ok) throw new Error(JSON.stringify(t));
    if (t.ok[1] !== 600 || t.ok[2] !== ENTRIES) throw new Error(`the transcript answered ${t.ok[1]} of ${t.ok[2]}`);
    command.push(t.ok[0]);
  }

  const opens = [];
  let scroll = null;
  let renders = null;
  const openings = cold ? 1 : runs;
  for (let i = 0; i < openings; i++) {
    const r = await asyncExec(OPEN);
    if (r.error) throw new Error(r.error);
    if (r.note !== `Showing the last 600 of ${ENTRIES} entries.`) throw new Error(`note: ${r.note}`);
    opens.push(r);
    if (i === 0 && shots) await screenshot(shots, "drawer-first-screen");
    if (i === runs - 1) {
      scroll = await asyncExec(SCROLL, [240]);
      renders = await exec(`return [performance.getEntriesByName(arguments[0]).length, document.querySelectorAll('.session-drawer .t-assistant').length]`, [MARK]);
      if (shots) {
        await exec("const b = document.querySelector('.session-drawer .d-body'); b.scrollTop = b.scrollHeight / 2; return true;");
        await new Promise((r) => setTimeout(r, 500));
        await screenshot(shots, "drawer-middle");
      }
    }
    await exec("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })); return true;");
    await until("the drawer closed", () => exec("return !document.querySelector('.session-drawer')"), 5000);
    await new Promise((r) => setTimeout(r, 300));
  }

  let missed = false;
  const ms = (v) => `${v.toFixed(1)} ms`;
  const line = (name, value, target = "", ok = true) => {
    if (!ok) missed = true;
    console.log(`${name.padEnd(52)} ${value.padStart(22)}   ${target}${ok ? "" : "   MISSED"}`);
  };
  const painted = opens.map((o) => o.painted);
  const warm = painted.slice(1);
  // Where an opening goes, in time order: the page's marks of its steps (the drawer's first render
  // and commit, the reply, the first slice's render and commit) and the frames the bench saw.
  const timeline = (o) => {
    const events = [["click() returned", o.clicked], ...Object.entries(o.steps)];
    for (const f of o.frames) events.push([`frame (style+layout ${f.layout.toFixed(0)}, painted at ${f.after.toFixed(0)})`, f.at]);
    return events.sort((x, y) => x[1] - y[1]).map(([name, t]) => `${t.toFixed(0)} ${name}`).join(" · ");
  };
  if (cold) {
    console.log(`session drawer, cold start (a fresh home: Mesa's shader cache and every other cache empty)`);
    console.log(`  first opening, ms from the click: ${timeline(opens[0])}`);
    line("click to the first entries painted, first opening", ms(painted[0]), "(reported)");
    await wd("DELETE", `/session/${session}`).catch(() => {});
    return false;
  }
  console.log(`session drawer, warm start (the same home again): ${ENTRIES.toLocaleString("en")}-entry Claude session, ${opens[0].blocks} blocks of the last 600 shown (WebKitGTK, Xvfb)`);
  line("idle page: frame gap p50 / max", `${median(idle).toFixed(1)} / ${Math.max(...idle).toFixed(1)} ms`, "(the display's pace)");
  line(`app_info, median of ${runs}`, ms(median(bridge)), "(the bridge alone)");
  line(`agent_transcript (limit 1), median of ${runs}`, ms(median(single)), "(the native read, a tiny reply)");
  line(`agent_transcript (limit 600), median of ${runs}`, ms(median(command)), `(the whole reply, ${Math.round(replySize / 1000)}k characters)`);
  const byPaint = opens.slice(1).sort((x, y) => x.painted - y.painted);
  console.log(`  first opening, ms from the click: ${timeline(opens[0])}`);
  console.log(`  median opening: ${timeline(byPaint[Math.floor((byPaint.length - 1) / 2)])}`);
  line("click to the drawer on screen, first / median", `${ms(opens[0].shown)} / ${ms(median(opens.map((o) => o.shown)))}`);
  line("click to the first entries painted, first opening", ms(painted[0]), `target <= ${FIRST_TARGET_MS} ms`, painted[0] <= FIRST_TARGET_MS);
  line(`click to the first entries painted, median of ${warm.length} more`, ms(median(warm)), `target <= ${FIRST_TARGET_MS} ms`, median(warm) <= FIRST_TARGET_MS);
  line("  slowest opening", ms(Math.max(...painted)), "(reported)");
  line("  the same by a posted message, first / median", `${ms(opens[0].byMessage)} / ${ms(median(opens.slice(1).map((o) => o.byMessage)))}`, "(reported)");
  line(`  blocks in the first paint / in all`, `${opens[0].first} / ${opens[0].blocks}`, "(reported)");
  line("click to every block on screen, median", ms(median(opens.map((o) => o.all))), "(reported)");
  const gaps = scroll.gaps;
  const long = gaps.filter((g) => g > 1000 / 30).length;
  line(`scrolling ${scroll.height} px, 240 px a frame: frames`, String(gaps.length), "(reported)");
  line("  frame gap p50 / p95 / max", `${median(gaps).toFixed(1)} / ${pct(gaps, 0.95).toFixed(1)} / ${Math.max(...gaps).toFixed(1)} ms`, "(reported)");
  line("  frames over 33 ms", String(long), "(reported)");
  line("Markdown renders for the answers on screen", `${renders[0]} for ${renders[1]}`, "target 1 each", renders[0] === renders[1]);
  await wd("DELETE", `/session/${session}`).catch(() => {});
  return missed;
}

const missed = await main().catch(async (error) => {
  console.log(`session drawer: the run broke off: ${error.message}`);
  if (session) await wd("DELETE", `/session/${session}`).catch(() => {});
  return true;
});
process.exit(missed ? 1 : 0);
