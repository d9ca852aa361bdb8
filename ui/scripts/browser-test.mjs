// Drives the built page in Debian's Chromium against the browser preview:
// it boots, makes a note with Ctrl+N and finds it through items_list.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { serve } from "./static-server.mjs";
import { run as vaultChecks } from "./browser/vault.mjs";
import { run as frameChecks } from "./browser/frame.mjs";
import { run as widgetChecks } from "./browser/widgets.mjs";

const ui = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const dist = join(ui, "dist");
const results = join(ui, "test-results");
const browserPath = process.env.CHROMIUM_PATH || "/usr/bin/chromium";

function newest(path) {
  const s = statSync(path);
  if (!s.isDirectory()) return s.mtimeMs;
  return Math.max(0, ...readdirSync(path).map((n) => newest(join(path, n))));
}

function buildIfNeeded() {
  const built = join(dist, "index.html");
  const sources = ["src", "index.html", "vite.config.ts", "package.json"].map((p) => newest(join(ui, p)));
  if (existsSync(built) && statSync(built).mtimeMs >= Math.max(...sources)) return;
  console.log("Building the page first…");
  execFileSync("npm", ["run", "build"], { cwd: ui, stdio: "inherit" });
}

const outcomes = [];
async function check(name, run) {
  try {
    await run();
    outcomes.push([name, null]);
    console.log(`  ✓ ${name}`);
  } catch (error) {
    outcomes.push([name, error]);
    console.log(`  ✗ ${name}\n    ${String(error?.stack ?? error).split("\n").join("\n    ")}`);
  }
}

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

async function main() {
  if (!existsSync(browserPath)) {
    console.error(`No browser at ${browserPath}: install Debian's chromium (apt-get install -y chromium).`);
    console.log("browser: 0 passed, 1 failed");
    process.exit(1);
  }
  buildIfNeeded();
  mkdirSync(results, { recursive: true });
  const mockChunk = readdirSync(join(dist, "assets")).find((n) => /^mock-.*\.js$/.test(n));
  assert(mockChunk, "the build has no preview chunk");

  // The browser gets a home of its own, never the user's.
  const scratch = mkdtempSync(join(tmpdir(), "vesk-browser-"));
  const home = join(scratch, "home");
  mkdirSync(home);
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_DATA_HOME: join(home, ".local", "share"),
  };
  const server = await serve(dist);
  const context = await chromium.launchPersistentContext(join(scratch, "profile"), {
    executablePath: browserPath,
    headless: true,
    env,
    viewport: { width: 1320, height: 850 },
    args: [
      "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
    ],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  const logs = [];
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("console", (m) => {
    logs.push(m.text());
    if (m.type() === "error") problems.push(`console error: ${m.text()}`);
  });
  // The preview's own module, the very instance the page uses; a failure comes back as its sentence.
  const invoke = async (cmd, args = {}) => {
    const reply = await page.evaluate(async ([chunk, c, a]) => {
      const { mockInvoke } = await import(`/assets/${chunk}`);
      return mockInvoke(c, a).then((ok) => ({ ok }), (err) => ({ err: String(err) }));
    }, [mockChunk, cmd, args]);
    if ("err" in reply) throw reply.err;
    return reply.ok;
  };

  try {
    console.log(`Browser test of the page at ${server.url}`);

    await check("boots into the welcome flow with fresh preview data", async () => {
      await page.goto(server.url);
      await page.getByRole("heading", { name: "Everything in its place." }).waitFor({ timeout: 10_000 });
    });

    await check("boots into the main shell once onboarded", async () => {
      await page.evaluate(() => {
        const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
        data.settings.onboarded = true;
        localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
      });
      await page.reload();
      await page.locator(".today-view").waitFor({ timeout: 10_000 });
    });

    await check("makes a note with Ctrl+N that items_list then holds", async () => {
      const before = await invoke("items_list");
      await page.keyboard.press("Control+n");
      const view = page.locator('section.route-view[data-view="notes"][data-tab="fresh"]');
      await view.waitFor({ timeout: 10_000 });
      const id = await view.getAttribute("data-id");
      assert(id && /^[0-9a-f]{32}$/.test(id), `the new note's route has no id: ${id}`);
      const after = await invoke("items_list");
      const note = after.find((i) => i.id === id);
      assert(note, "items_list does not hold the new note");
      assert(note.kind === "note" && note.title === "", `unexpected note ${JSON.stringify(note)}`);
      assert(after.length === before.length + 1, "items_list should hold exactly one item more");
      assert(after[0].id === id, "the new note should be the newest item");
      await page.screenshot({ path: join(results, "browser-main.png") });
    });

    await vaultChecks({ context, page, baseUrl: server.url, check, assert, results });

    await check("shows the lock screen when the preview's app lock is on", async () => {
      await page.evaluate(() => localStorage.setItem("vesk.mock.lock", JSON.stringify({ enabled: true })));
      await page.reload();
      await page.getByRole("heading", { name: "Vesk is locked." }).waitFor({ timeout: 10_000 });
      const answer = await invoke("items_list").then(() => "answered", (e) => e);
      assert(answer === "Vesk is locked.", `items_list while locked: ${answer}`);
      await page.screenshot({ path: join(results, "browser-locked.png") });
    });

    await check("renders the quick-access and sticky-note roles from the address", async () => {
      await page.goto(`${server.url}?quick&sticky=abc`);
      await page.locator(".quick").waitFor({ timeout: 10_000 });
      await page.goto(`${server.url}?sticky=abc`);
      // The preview's app lock is still on from the check before.
      await page.getByText("Vesk is locked.").waitFor({ timeout: 10_000 });
    });

    await (await import("./browser/notes.mjs")).run({ page, baseUrl: server.url, check, assert, results, invoke });
    await (await import("./browser/today.mjs")).run({ page, baseUrl: server.url, check, assert, results, invoke });
    await (await import("./browser/stickies.mjs")).run({ page, baseUrl: server.url, check, assert, results, invoke });
    await (await import("./browser/look.mjs")).run({ page, baseUrl: server.url, check, assert, results, browserPath, env });
    await (await import("./browser/appearance.mjs")).run({ page, baseUrl: server.url, check, assert, results, invoke });
    await frameChecks({ page, baseUrl: server.url, check, assert, results, invoke, logs });
    await widgetChecks({ page, baseUrl: server.url, check, assert, results, ui });
    await (await import("./browser/projects.mjs")).run({ page, baseUrl: server.url, check, assert, results, mockChunk });
    await (await import("./browser/settings.mjs")).run({ page, baseUrl: server.url, check, assert, results });
    await (await import("./browser/settings-security.mjs")).run({ page, baseUrl: server.url, check, assert, results, invoke });
    await (await import("./browser/settings-backup.mjs")).run({ page, baseUrl: server.url, check, assert, results });
    await (await import("./browser/settings-look.mjs")).run({ page, baseUrl: server.url, check, assert, results });
    await (await import("./browser/narrow.mjs")).run({ page, baseUrl: server.url, check, assert, results, invoke });

    await check("runs without page errors or policy violations", async () => {
      assert(problems.length === 0, problems.join("\n"));
    });
  } finally {
    await context.close();
    await server.close();
    rmSync(scratch, { recursive: true, force: true });
  }

  const failed = outcomes.filter(([, e]) => e).length;
  console.log(`\nScreenshots in ${results}`);
  console.log(`browser: ${outcomes.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  console.log("browser: 0 passed, 1 failed");
  process.exit(1);
});
