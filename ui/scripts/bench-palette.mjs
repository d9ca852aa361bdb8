// Palette benchmark in Chromium: 10,000 items (notes of realistic length, 300
// projects and folders giving 2,100 launch entries) reach the page's store
// through a stand-in bridge; each keystroke is timed from the input event to
// the painted list, and the scoring alone from the palette's own user timing.
// Targets: scoring p50 within a frame (16 ms), painted p99 under 50 ms, and
// the entry list built at most once per opening.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { serve } from "./static-server.mjs";

const ui = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const browserPath = process.env.CHROMIUM_PATH || "/usr/bin/chromium";

if (!existsSync(join(ui, "dist", "index.html"))) execFileSync("npm", ["run", "build"], { cwd: ui, stdio: "inherit" });

// Runs in the page before anything else: a bridge that answers like the program.
function installBridge(count) {
  const words = ("mise en place stock sauce braise reduce release checklist kitchen service prep oven " +
    "pastry herbs vendor invoice deploy review tide importer notes plan sprint backlog garnish").split(" ");
  let seed = 7;
  const rand = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
  const sentence = (n) => Array.from({ length: n }, () => words[rand(words.length)]).join(" ");
  const now = Date.now();
  const items = [];
  for (let i = 0; i < count; i++) {
    const folder = i < 300;
    const kind = folder ? (i % 2 ? "folder" : "project") : "note";
    const id = i.toString(16).padStart(32, "0");
    items.push({
      id, kind, title: folder ? `${sentence(2)} ${i}` : sentence(3 + rand(5)),
      body: folder ? "" : Array.from({ length: 3 + rand(10) }, () => sentence(8 + rand(20))).join("\n"),
      data: folder ? { path: `/home/sam/code/${words[rand(words.length)]}-${i}` } : {},
      tags: [words[rand(words.length)]], pinned: false, archived: false,
      createdAt: now - i * 60_000, updatedAt: now - i * 30_000, deletedAt: 0, locked: false,
    });
  }
  const answers = {
    settings_get: () => ({ onboarded: true, appearance: { motion: "reduced" } }),
    app_info: () => ({ platform: "linux", version: "0.5.0", dataDir: "/tmp" }),
    security_status: () => null,
    items_list: () => items,
    links_list: () => [],
    vault_status: () => ({ initialized: false, unlocked: false, remainingMs: null }),
    search_all: () => [],
  };
  window.__VESK_IPC__ = {
    label: "main",
    invoke: async (cmd) => (answers[cmd] ? answers[cmd]() : null),
    listen: () => () => {},
    op: async () => null,
  };
}

const QUERIES = ["release", "kitchen oven", "fire claude", "nts", "mise en place", "deploy review", "> theme", "tide 12"];

function quantile(values, q) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
}

const scratch = mkdtempSync(join(tmpdir(), "vesk-bench-"));
const server = await serve(join(ui, "dist"));
const context = await chromium.launchPersistentContext(join(scratch, "profile"), {
  executablePath: browserPath, headless: true, viewport: { width: 1320, height: 850 },
  env: { ...process.env, HOME: scratch, XDG_CONFIG_HOME: join(scratch, ".config"), XDG_CACHE_HOME: join(scratch, ".cache") },
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"],
});
try {
  const page = context.pages()[0] ?? (await context.newPage());
  await page.addInitScript(installBridge, 10_000);
  await page.goto(server.url);
  await page.getByRole("navigation", { name: "Main" }).waitFor({ timeout: 30_000 });
  await page.keyboard.press("Control+k");
  const input = page.getByRole("combobox");
  await input.waitFor();
  const counted = await page.evaluate(() => document.querySelectorAll(".p-row").length);
  if (counted === 0) throw new Error("the palette shows nothing");
  await page.evaluate(() => {
    window.__bench = { painted: [], scoring: [], on: false };
    document.addEventListener("input", (e) => {
      // Clearing between queries is no keystroke; the first round warms the JIT up.
      if (!e.target.classList?.contains("p-input") || e.target.value === "" || !window.__bench.on) return;
      const start = performance.now();
      // The list is rendered in the input event; the frame after the next is painted.
      requestAnimationFrame(() => setTimeout(() => {
        window.__bench.painted.push(performance.now() - start);
        window.__bench.queries = window.__bench.queries ?? [];
        window.__bench.queries.push(e.target.value);
        const m = performance.getEntriesByName("vesk-palette-score");
        if (m.length) window.__bench.scoring.push(m[m.length - 1].duration);
      }, 0));
    }, true);
  });
  for (let round = 0; round < 4; round++) {
    if (round === 1) await page.evaluate(() => { window.__bench.on = true; });
    for (const q of QUERIES) {
      await input.fill("");
      for (const ch of q) {
        const before = await page.evaluate(() => window.__bench.painted.length);
        await page.keyboard.type(ch);
        if (round > 0) await page.waitForFunction((n) => window.__bench.painted.length > n, before);
        else await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
      }
    }
  }
  const { painted, scoring, queries } = await page.evaluate(() => window.__bench);
  if (process.env.BENCH_DETAIL) console.log(painted.map((p, i) => [p, scoring[i], queries[i]]).sort((a, b) => b[0] - a[0]).slice(0, 12));
  const builds = await page.evaluate(() => performance.getEntriesByName("vesk-palette-entries").length);
  const fmt = (v) => `${v.toFixed(2)} ms`;
  const sp50 = quantile(scoring, 0.5);
  const pp99 = quantile(painted, 0.99);
  console.log(`palette over 10,000 items (2,100 launch entries), ${painted.length} keystrokes`);
  console.log(`  scoring  p50 ${fmt(sp50)}  p99 ${fmt(quantile(scoring, 0.99))}   (target p50 <= 16 ms)`);
  console.log(`  painted  p50 ${fmt(quantile(painted, 0.5))}  p99 ${fmt(pp99)}   (target p99 < 50 ms)`);
  console.log(`  entry list built ${builds} time(s) while typing   (target at most 1)`);
  const ok = sp50 <= 16 && pp99 < 50 && builds <= 1;
  console.log(ok ? "palette bench: within targets" : "palette bench: OUTSIDE targets");
  process.exitCode = ok ? 0 : 1;
} finally {
  await context.close();
  await server.close();
  rmSync(scratch, { recursive: true, force: true });
}
