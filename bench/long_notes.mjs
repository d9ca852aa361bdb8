// Run by bench/long_notes.sh. Three modes:
//   --seed plain|long|many            prints item_create requests for vesk-invoke
//   --measure plain|long|many ...     drives the real program through WebKitWebDriver, writes --out
//   --report PLAIN LONG MANY          prints each figure beside its target; exit code 1 on a miss
import { readFileSync, writeFileSync } from "node:fs";
import { sleep, until, webDriver } from "../e2e/lib/webdriver.mjs";

const has = (name) => process.argv.includes(name);
const opt = (name) => process.argv[process.argv.indexOf(name) + 1];
const SETS = { plain: 1000, long: 1000, many: 10000 };
const LINKS = 250;
// The writer saves this long after the last change (NoteEditor's BODY_SAVE_MS).
const SAVE_PAUSE_MS = 600;
const TYPED = "mise en place, then stock; ";
const WORDS = "plan review merge deploy cache query index render window thread budget kitchen design release note build test fix".split(" ");

function words(count, next) {
  return Array.from({ length: count }, () => WORDS[next() % WORDS.length]).join(" ");
}

// Paragraphs, now and then a task list, a heading or a fenced block, to the size asked.
function longBody(bytes, next) {
  const out = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    let block;
    if (i % 9 === 4) block = Array.from({ length: 4 }, (_, k) => `- [${k % 2 ? "x" : " "}] ${words(6, next)}`).join("\n");
    else if (i % 13 === 7) block = `## ${words(3, next)}`;
    else if (i % 17 === 11) block = "```\n" + words(12, next) + "\n```";
    else block = words(60 + (next() % 60), next);
    out.push(block);
    size += block.length + 2;
  }
  return out.join("\n\n");
}

function seed(set) {
  let s = 11;
  const next = () => (s = (s * 1103515245 + 12345) % 2147483648);
  const create = (input) => console.log(JSON.stringify({ cmd: "item_create", args: { input } }));
  // Created oldest first: the pinned short note is the newest pinned row, so the Notes view opens
  // it, and the second row is the note the opening is timed on.
  if (set === "long") {
    create({ kind: "note", title: "Long 100 KB", body: longBody(100_000, next), pinned: true });
    create({ kind: "note", title: "Long 1 MB", body: longBody(1_000_000, next), pinned: true });
  } else {
    create({ kind: "note", title: "Pinned other", body: words(200, next), pinned: true });
  }
  for (let i = 0; i < SETS[set]; i++) create({ kind: "note", title: `Note ${i}`, body: words(80 + (next() % 221), next) });
  create({ kind: "note", title: "Pinned short", body: words(120, next), pinned: true });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];

const PAGE = `const frame = () => new Promise((r) => requestAnimationFrame(r));
  const afterPaint = () => new Promise((r) => setTimeout(r, 0));
  const painted = async (test, ms) => { const end = performance.now() + ms;
    for (;;) { await frame(); if (test()) { await afterPaint(); return true; } if (performance.now() > end) return false; } };`;

// Clicks a sidebar link and answers the first painted frame where `settled` holds.
const VIEW = `const done = arguments[arguments.length - 1]; ${PAGE}
  const [label, settledCss] = arguments;
  (async () => {
    const link = [...document.querySelectorAll('.f-sidebar .f-nav-label')].find((n) => n.textContent === label);
    if (!link) return done({ error: 'no ' + label + ' link' });
    const t0 = performance.now();
    link.closest('button, a').click();
    const ok = await painted(() => document.querySelector(settledCss), 120000);
    done(ok ? { ms: performance.now() - t0 } : { error: label + ' never settled' });
  })();`;

// Clicks a note's row and answers the first painted frame showing that note read.
const OPEN = `const done = arguments[arguments.length - 1]; ${PAGE}
  const [id, title] = arguments;
  (async () => {
    const row = document.querySelector('.note-row[data-id="' + id + '"]');
    if (!row) return done({ error: 'no row for ' + title });
    const t0 = performance.now();
    row.click();
    const ok = await painted(() => document.querySelector('.note-title-input')?.value === title
      && document.querySelector('.note-read .prose-part'), 120000);
    done(ok ? { ms: performance.now() - t0 } : { error: title + ' never opened' });
  })();`;

// Records every frame gap while it is on.
const WATCH = `const w = window.__bench = { gaps: [], on: true };
  let last = 0;
  const tick = (t) => { if (last) w.gaps.push([last, t - last]); last = t; if (w.on) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  return true;`;

// The engine's own text area holding the writer's text, in a box of the writer's width: the floor
// that typing in the writer is measured against.
const BARE = `const writer = document.querySelector('.rich-writer textarea');
  const box = document.createElement('div');
  box.id = 'bench-bare';
  box.style.cssText = 'position:fixed;inset:0;overflow:auto;z-index:99999;background:#fff';
  const area = document.createElement('textarea');
  area.style.cssText = 'display:block;width:' + writer.clientWidth + 'px;height:100%;white-space:pre-wrap';
  area.value = writer.value;
  box.appendChild(area);
  document.body.appendChild(box);
  area.focus();
  area.setSelectionRange(area.value.length, area.value.length);
  return true;`;

// A paste into the writer: the paste event first; when the page lets it through, the text goes in
// as the engine's own edit (a script's paste event inserts nothing). Answers the painted frame with
// the text in, or with the sentence that refuses it.
const PASTE = `const done = arguments[arguments.length - 1]; ${PAGE}
  const [text] = arguments;
  (async () => {
    const area = document.querySelector('.rich-writer textarea');
    area.focus();
    area.setSelectionRange(area.value.length, area.value.length);
    const before = area.value;
    const t0 = performance.now();
    const data = new DataTransfer();
    data.setData('text/plain', text);
    const taken = area.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    if (taken) document.execCommand('insertText', false, text);
    const ok = await painted(() => (taken ? area.value.length === before.length + text.length
      : document.querySelector('.w-toast-text') !== null && area.value === before), 60000);
    done({ ms: performance.now() - t0, taken, ok, refusal: taken ? null : document.querySelector('.w-toast-text')?.textContent });
  })();`;

// The links of one save: the body goes in, then the links list is read until they are all stored.
const LINKED = `const done = arguments[arguments.length - 1];
  const [id, body, count, pause] = arguments;
  const ipc = window.__VESK_IPC__;
  (async () => {
    const area = document.querySelector('.rich-writer textarea');
    area.focus();
    const t0 = performance.now();
    document.execCommand('insertText', false, body);
    for (;;) {
      const links = await ipc.invoke('links_list');
      if (links.filter((l) => l.a === id || l.b === id).length >= count) break;
      if (performance.now() - t0 > 120000) return done({ error: 'the links were never stored' });
      await new Promise((r) => setTimeout(r, 10));
    }
    done({ ms: performance.now() - t0 - pause });
  })().catch((e) => done({ error: String(e) }));`;

async function measure(set) {
  const driver = opt("--driver");
  const runs = Math.max(1, Number(opt("--runs") || 3));
  let session = "";
  const { wd, exec } = webDriver(driver, () => session);
  const invoke = async (cmd, args = {}) => {
    const r = await wd("POST", `/session/${session}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
        window.__VESK_IPC__.invoke(arguments[0], arguments[1]).then((v) => done({ ok: v }), (e) => done({ err: String(e) }));`,
      args: [cmd, args] }, 180000);
    if (r.err) throw new Error(`${cmd}: ${r.err}`);
    return r.ok;
  };
  const asyncExec = async (script, args = []) => {
    const r = await wd("POST", `/session/${session}/execute/async`, { script, args }, 200000);
    if (r.error) throw new Error(r.error);
    return r;
  };
  const el = async (css) => Object.values(await wd("POST", `/session/${session}/element`, { using: "css selector", value: css }))[0];
  const type = async (css, text) => wd("POST", `/session/${session}/element/${await el(css)}/value`, { text }, 120000);
  const writeMode = async () => {
    await exec("[...document.querySelectorAll('.note-toolbar .segmented button')].find((b) => b.textContent === 'Write').click(); return true;");
    await until("the writer", () => exec("return !!document.querySelector('.rich-writer textarea')"), 60000);
  };
  // Typing one character every 120 ms; the longest frame gap while it goes on.
  const typing = async (css = ".rich-writer textarea") => {
    await exec(WATCH);
    await sleep(500);
    const from = await exec("return performance.now()");
    for (const ch of TYPED) {
      await type(css, ch);
      await sleep(120);
    }
    const to = await exec("return performance.now()");
    const w = await exec("window.__bench.on = false; return window.__bench");
    return Math.max(0, ...w.gaps.filter(([at, gap]) => at + gap >= from && at <= to).map(([, gap]) => gap));
  };
  const began = Date.now();
  const step = (what) => console.log(`long notes: ${set}, ${((Date.now() - began) / 1000).toFixed(1)} s: ${what}`);
  const freshNote = async (title) => {
    await exec("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'n', ctrlKey: true, bubbles: true, cancelable: true })); return true;");
    await until("a fresh note", () => exec("return document.activeElement && document.activeElement.classList.contains('note-title-input')"), 30000);
    await type(".note-title-input", `${title}\uE007`);
    await until("the writer", () => exec("return !!document.querySelector('.rich-writer textarea')"), 30000);
    await sleep(1000);
    const items = await invoke("items_list");
    return items.find((i) => i.title === title).id;
  };
  try {
    await until("WebKitWebDriver listening", async () => (await fetch(driver + "/status", { signal: AbortSignal.timeout(1000) })).ok, 10000);
    const value = await wd("POST", "/session", { capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: opt("--program"), args: [] } } } }, 120000);
    session = value.sessionId;
    await wd("POST", `/session/${session}/timeouts`, { script: 200000 });
    await until("the bridge", () => exec("return !!window.__VESK_IPC__"), 60000);
    const settings = await invoke("settings_get");
    await invoke("settings_set", { settings: { ...settings, onboarded: true } });
    await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" }, 180000);
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 120000);
    await until("the home settled", () => exec("return !!document.querySelector('.today-view') && !document.querySelector('.today-view .w-loading')"), 120000);
    await sleep(1500);
    const out = { set };
    const notes = (await invoke("items_list")).filter((i) => i.kind === "note");
    const byTitle = (t) => notes.find((n) => n.title === t);

    if (set !== "many") {
      const view = [];
      const open = [];
      const target = set === "long" ? byTitle("Long 1 MB") : byTitle("Pinned other");
      for (let i = 0; i < runs; i++) {
        view.push((await asyncExec(VIEW, ["Notes", ".notes-view .note-row .note-row-title, .notes-view .note-editor"])).ms);
        await sleep(500);
        open.push((await asyncExec(OPEN, [target.id, target.title])).ms);
        await sleep(500);
        await asyncExec(VIEW, ["Today", ".today-view"]);
        await sleep(500);
      }
      out.view = view;
      out.open = open;
      step(`Notes view ${view.map(Math.round)} ms, opened ${open.map(Math.round)} ms`);
    }
    if (set === "long") {
      await asyncExec(VIEW, ["Notes", ".notes-view .note-editor"]);
      for (const title of ["Long 1 MB", "Long 100 KB"]) {
        const note = byTitle(title);
        await asyncExec(OPEN, [note.id, note.title]);
        step(`${title} open`);
        await writeMode();
        step(`${title} in the writer`);
        const key = title === "Long 1 MB" ? "typing1MB" : "typing100KB";
        out[key] = await typing();
        step(`${title} typed`);
        await exec(BARE);
        await sleep(1000);
        out[`${key}Bare`] = await typing("#bench-bare textarea");
        await exec("document.querySelector('#bench-bare').remove(); return true;");
        step(`${title} typed in the engine's own text area`);
        await sleep(1500);
      }
      // A 5 MB paste into a fresh note: in the writer, then saved whole.
      const id = await freshNote("Pasted");
      const big = longBody(5_000_000, (() => { let s = 5; return () => (s = (s * 1103515245 + 12345) % 2147483648); })());
      await exec(WATCH);
      const paste = await asyncExec(PASTE, [big]);
      await sleep(3000);
      const w = await exec("window.__bench.on = false; return window.__bench");
      out.paste = paste.ms;
      out.pasteTaken = paste.taken;
      out.pasteOk = paste.ok;
      out.pasteFrame = Math.max(0, ...w.gaps.slice(2).map(([, gap]) => gap));
      // Nothing lost: a taken paste is saved whole, a refused one leaves the note as it was.
      const want = paste.taken ? big.length : 0;
      await until("the note as the paste left it", async () => (await invoke("item_get", { id })).body.length === want, 120000);
      step(`5 MB paste ${paste.taken ? "taken" : `refused ("${paste.refusal}")`} in ${Math.round(paste.ms)} ms`);
    } else {
      const id = await freshNote("Linked");
      const body = Array.from({ length: LINKS }, (_, i) => `- see [[Note ${i * 3}]]`).join("\n");
      out.links = (await asyncExec(LINKED, [id, body, LINKS, SAVE_PAUSE_MS])).ms;
    }
    writeFileSync(opt("--out"), JSON.stringify(out));
    console.log(`long notes: ${set} measured`);
  } finally {
    if (session) await wd("DELETE", `/session/${session}`).catch(() => {});
  }
}

function report([plainFile, longFile, manyFile]) {
  const read = (f) => { try { return JSON.parse(readFileSync(f, "utf8")); } catch { return null; } };
  const plain = read(plainFile);
  const long = read(longFile);
  const many = read(manyFile);
  let missed = false;
  const ms = (v) => (typeof v === "number" ? `${v.toFixed(1)} ms` : "-");
  const line = (name, value, target, ok) => {
    if (ok === false) missed = true;
    console.log(`${name.padEnd(52)} ${value.padStart(16)}   ${target}${ok === false ? "   MISSED" : ""}`);
  };
  console.log("long notes and many links in the real program (WebKitGTK, Xvfb)");
  if (plain && long) {
    line("Notes view, 1,000 notes, median", ms(median(plain.view)), "(reported)");
    line("Notes view, with a 100 KB and a 1 MB note, median", ms(median(long.view)), "(reported)");
    const view = median(long.view) / median(plain.view);
    line("  ratio", `${view.toFixed(2)}x`, "<= 1.5x", view <= 1.5);
    line("a short note opened, median", ms(median(plain.open)), "(reported)");
    line("the 1 MB note opened, median", ms(median(long.open)), "(reported)");
    const open = median(long.open) / median(plain.open);
    line("  ratio", `${open.toFixed(2)}x`, "<= 1.5x", open <= 1.5);
    line("longest frame typing in the 1 MB note", ms(long.typing1MB), "<= 50 ms", long.typing1MB <= 50);
    line("  the engine's own text area with its text", ms(long.typing1MBBare), "(reported)");
    line("longest frame typing in the 100 KB note", ms(long.typing100KB), "<= 50 ms", long.typing100KB <= 50);
    line("  the engine's own text area with its text", ms(long.typing100KBBare), "(reported)");
    line(`a 5 MB paste ${long.pasteTaken ? "in the note" : "refused with a sentence"}, painted`, ms(long.paste), "<= 2000 ms",
      long.pasteOk && long.paste <= 2000);
    line("  longest frame in the 3 s after it", ms(long.pasteFrame), "(reported)");
  } else {
    line("the Notes view and long-note figures", "-", "no figures", false);
  }
  if (plain && many) {
    line(`${LINKS} links of one save stored, 1,000 notes`, ms(plain.links), "(reported)");
    line(`${LINKS} links of one save stored, 10,000 notes`, ms(many.links), "<= 1000 ms", many.links <= 1000);
    const ratio = many.links / plain.links;
    line("  ratio", `${ratio.toFixed(2)}x`, "<= 1.2x", ratio <= 1.2);
  } else {
    line("the link figures", "-", "no figures", false);
  }
  console.log(missed ? "long notes bench: OUTSIDE targets" : "long notes bench: within targets");
  return missed;
}

if (has("--seed")) seed(opt("--seed"));
else if (has("--measure")) {
  await measure(opt("--measure")).catch((error) => {
    console.log(`long notes: the ${opt("--measure")} run broke off: ${error.message}`);
    process.exitCode = 1;
  });
} else if (has("--report")) {
  process.exitCode = report(process.argv.slice(process.argv.indexOf("--report") + 1)) ? 1 : 0;
}
