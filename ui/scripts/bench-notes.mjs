// The notes benchmark in Debian's Chromium: builds the benchmark page, runs it,
// prints the figures beside their targets.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { serve } from "./static-server.mjs";

const ui = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const browserPath = process.env.CHROMIUM_PATH || "/usr/bin/chromium";

execFileSync("npx", ["vite", "build", "--config", "bench/vite.bench.config.ts", "--logLevel", "warn"], { cwd: ui, stdio: "inherit" });
const scratch = mkdtempSync(join(tmpdir(), "vesk-bench-"));
const server = await serve(join(ui, "dist-bench"));
const context = await chromium.launchPersistentContext(join(scratch, "profile"), {
  executablePath: browserPath,
  headless: true,
  env: { ...process.env, HOME: scratch, XDG_CONFIG_HOME: join(scratch, ".config"), XDG_CACHE_HOME: join(scratch, ".cache") },
  viewport: { width: 1320, height: 850 },
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"],
});
let failed = false;
try {
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(`${server.url}notes.html`);
  await page.waitForFunction(() => window.benchResult !== undefined, null, { timeout: 120_000 });
  const r = await page.evaluate(() => window.benchResult);
  if (r.error) throw new Error(r.error);
  const ms = (v) => `${v.toFixed(1)} ms`;
  const line = (name, value, target, ok) => {
    if (!ok) failed = true;
    console.log(`${name.padEnd(44)} ${value.padStart(20)}   target ${target}${ok ? "" : "   MISSED"}`);
  };
  console.log(`notes view over ${r.notes} notes (Chromium)`);
  line("browser's one-time set-up (two notes, cold)", ms(r.coldSetupMs), "(not the view's)", true);
  line("first paint", ms(r.firstPaintMs), "< 300 ms", r.firstPaintMs < 300);
  line("search keystroke, work to layout, p50", ms(r.keystrokeWork.p50), "<= 16 ms", r.keystrokeWork.p50 <= 16);
  line("search keystroke, work to layout, p99", ms(r.keystrokeWork.p99), "< 50 ms", r.keystrokeWork.p99 < 50);
  line("  of them typing on (no deleting), p50", ms(r.typingForward.p50), "<= 16 ms", r.typingForward.p50 <= 16);
  line("  of them typing on (no deleting), p99", ms(r.typingForward.p99), "< 50 ms", r.typingForward.p99 < 50);
  line("search keystroke, to next frame, p50", ms(r.keystrokeToFrame.p50), "(frame-aligned)", true);
  line("search keystroke, to next frame, p99", ms(r.keystrokeToFrame.p99), "(frame-aligned)", true);
  line(`renderNoteMarkdown ${Math.round(r.bigNote.bytes / 1000)} KB, ${r.bigNote.links} links, p50`, ms(r.bigNote.p50), "(reported)", true);
} finally {
  await context.close();
  await server.close();
  rmSync(scratch, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
