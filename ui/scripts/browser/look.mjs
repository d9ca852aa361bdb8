// Browser checks of the look and the backdrop against the preview: stored looks
// reach the page, the aurora draws (or falls back to the mesh), packs and
// themes are photographed, and a look code travels between two pages.
import { mkdtempSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { tmpdir } from "node:os";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "vite";
import { storeLook } from "./freshPreview.mjs";

const ui = resolve(fileURLToPath(import.meta.url), "../../..");
const PACKS = ["linen", "terrazzo", "marble", "pans", "flour", "tiles", "midnight", "morning"];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The count once it holds still for 300 ms; a count that never stops fails after 5 s.
async function settled(count) {
  const until = Date.now() + 5000;
  let last = await count();
  for (;;) {
    await sleep(300);
    const now = await count();
    if (now === last) return now;
    if (Date.now() > until) throw new Error(`still drawing: ${now - last} frames in 300 ms`);
    last = now;
  }
}

// Stores a look in the preview's data and reloads the page with it.
async function showLook(page, appearance) {
  await storeLook(page, appearance);
  await page.reload();
  await page.locator(".backdrop").first().waitFor({ state: "attached", timeout: 10_000 });
  await page.waitForFunction(() => document.documentElement.style.getPropertyValue("--accent") !== "");
}

const rootVar = (page, name) => page.evaluate((n) => document.documentElement.style.getPropertyValue(n), name);

// A card of sample text and controls in the look's colours, so a screenshot shows
// what the variables do (the views themselves come later).
async function specimen(page, { glass = false } = {}) {
  await page.evaluate((glassy) => {
    document.getElementById("look-specimen")?.remove();
    const layout = document.querySelector(".app-layout");
    if (layout) layout.style.visibility = "hidden";
    const box = document.createElement("div");
    box.id = "look-specimen";
    box.innerHTML = `
      <div class="sp-card"><h1>Good evening</h1><p class="sp-sub">Three sessions ran today; one renewal is due on Friday.</p>
        <p>Body text in the interface face, with <code>mono code</code> beside it.</p>
        <div class="sp-row"><button class="sp-accent">Open project</button><button class="sp-plain">Later</button>
        <span class="sp-chip">herb</span><span class="sp-chip sp-tomato">tomato</span></div></div>
      <div class="sp-card sp-paper"><h2>A paper ticket</h2><p class="sp-paper-sub">Paper sub text stays readable.</p></div>`;
    const css = document.createElement("style");
    css.id = "look-specimen-css";
    css.textContent = `
      #look-specimen { position: fixed; inset: 60px auto auto 60px; display: grid; gap: 20px; width: 520px; font-family: var(--font-ui); }
      #look-specimen .sp-card { padding: 22px 26px; border-radius: var(--radius-l); color: var(--ink);
        background: ${glassy ? "var(--glass-surface)" : "var(--surface)"}; box-shadow: var(--shadow-2);
        border: 1px solid ${glassy ? "var(--glass-edge)" : "var(--border)"};
        ${glassy ? "backdrop-filter: blur(var(--glass-blur)) saturate(var(--glass-sat));" : ""} }
      #look-specimen h1, #look-specimen h2 { font-family: var(--font-display); margin: 0 0 8px; font-weight: 400; }
      #look-specimen h1 { font-size: 34px; } #look-specimen h2 { font-size: 22px; }
      #look-specimen p { margin: 0 0 10px; line-height: 1.45; }
      #look-specimen .sp-sub { color: var(--sub); }
      #look-specimen code { font-family: var(--font-mono); color: var(--accent); }
      #look-specimen .sp-row { display: flex; gap: 10px; align-items: center; margin-top: 14px; }
      #look-specimen button { font: inherit; padding: 8px 14px; border-radius: var(--radius); border: 1px solid var(--line-strong); }
      #look-specimen .sp-accent { background: var(--accent); color: var(--on-accent); border-color: transparent; }
      #look-specimen .sp-plain { background: var(--raised); color: var(--ink); }
      #look-specimen .sp-chip { padding: 3px 10px; border-radius: 99px; background: var(--herb-soft); color: var(--herb); font-size: 13px; }
      #look-specimen .sp-tomato { background: var(--tomato-soft); color: var(--tomato); }
      #look-specimen .sp-paper { background: var(--paper); color: var(--paper-ink); border-color: var(--paper-edge); }
      #look-specimen .sp-paper-sub { color: var(--paper-sub); }`;
    document.getElementById("look-specimen-css")?.remove();
    document.head.append(css);
    document.body.append(box);
  }, glass);
  await page.evaluate(() => document.fonts.ready);
}

// The page's look-code functions, bundled from source for the pages to call.
async function lookCodeBundle() {
  const out = await build({
    configFile: false,
    logLevel: "silent",
    root: ui,
    build: {
      write: false,
      minify: false,
      lib: { entry: join(ui, "src/look/lookCode.ts"), formats: ["es"], fileName: "look-code" },
    },
  });
  const chunk = (Array.isArray(out) ? out[0] : out).output.find((o) => o.type === "chunk");
  return chunk.code.replace(/export\s*\{[^}]*\};?\s*$/, "window.__lookCode = { encodeLook, decodeLook };");
}

// A browser of its own with the given flags, in a scratch profile removed afterwards.
async function withBrowser({ browserPath, env }, args, viewport, body) {
  const scratch = mkdtempSync(join(tmpdir(), "vesk-look-"));
  const ctx = await chromium.launchPersistentContext(join(scratch, "p"), {
    executablePath: browserPath, headless: true, env, viewport, args: ["--no-sandbox", "--no-first-run", ...args],
  });
  try {
    return await body(ctx.pages()[0] ?? (await ctx.newPage()));
  } finally {
    await ctx.close();
    rmSync(scratch, { recursive: true, force: true });
  }
}

const VARS = ["--accent", "--accent-hover", "--on-accent", "--bg", "--surface", "--sub", "--paper-sub", "--glass-surface", "--font-display", "--radius"];
const readVars = (page) => page.evaluate((names) => Object.fromEntries(names.map((n) => [n, document.documentElement.style.getPropertyValue(n)])), VARS);

export async function run({ page, baseUrl, check, assert, results, browserPath, env }) {
  await page.goto(baseUrl);
  const defaults = await page.evaluate(() => JSON.parse(localStorage.getItem("vesk.mock.v1"))?.settings?.appearance ?? {});
  const base = { ...defaults, version: 1, customCss: "", accent: null };
  const bistroMesh = { ...base, theme: "bistro", mode: "light", surface: "solid", background: { kind: "mesh", intensity: 0.7 } };

  await check("look: the stored look reaches the root, and Bistro light over the mesh is photographed", async () => {
    await showLook(page, bistroMesh);
    const root = await page.evaluate(() => ({ ...document.documentElement.dataset }));
    assert(root.theme === "light" && root.palette === "bistro" && root.bg === "mesh", JSON.stringify(root));
    assert((await rootVar(page, "--bg")) === "#f4efe6", "bistro light bg");
    const kind = await page.locator(".backdrop").getAttribute("data-kind");
    assert(kind === "mesh", `backdrop kind ${kind}`);
    const bg = await page.evaluate(() => getComputedStyle(document.querySelector(".bd-art")).backgroundImage);
    assert(bg.includes("radial-gradient"), `mesh art: ${bg.slice(0, 80)}`);
    await specimen(page);
    await page.screenshot({ path: join(results, "look-bistro-light-mesh.png") });
  });

  await check("look: Midnight dark over the mesh, with its display font loaded on demand", async () => {
    await showLook(page, { ...bistroMesh, theme: "midnight", mode: "dark", fonts: { display: "bricolage", ui: "geist", mono: "geistmono" } });
    assert((await rootVar(page, "--bg")) === "#0b0d17", "midnight dark bg");
    const links = await page.evaluate(() => [...document.querySelectorAll("link[data-font]")].map((l) => l.getAttribute("href")));
    assert(links.length === 3, `font sheets: ${links}`);
    await specimen(page);
    const loaded = await page.evaluate(async () => {
      await document.fonts.load('34px "Bricolage Grotesque Variable"');
      return document.fonts.check('34px "Bricolage Grotesque Variable"');
    });
    assert(loaded, "Bricolage did not load");
    await page.screenshot({ path: join(results, "look-midnight-dark-mesh.png") });
  });

  await check("look: the system colour scheme is followed live while the mode is system", async () => {
    await page.emulateMedia({ colorScheme: "light" });
    await showLook(page, { ...bistroMesh, mode: "system" });
    assert((await page.evaluate(() => document.documentElement.dataset.theme)) === "light", "starts light");
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => document.documentElement.dataset.theme === "dark", null, { timeout: 3000 });
    assert((await rootVar(page, "--bg")) === "#131210", "bistro dark bg after the switch");
    await page.emulateMedia({ colorScheme: "light" });
  });

  await check("look: custom CSS applies, and Ctrl+Shift+0 removes it", async () => {
    await showLook(page, { ...bistroMesh, customCss: "body { outline: 3px solid rgb(1, 2, 3); }" });
    const outline = await page.evaluate(() => getComputedStyle(document.body).outlineColor);
    assert(outline === "rgb(1, 2, 3)", `outline ${outline}`);
    await page.keyboard.press("Control+Shift+Digit0");
    await page.waitForFunction(() => !document.getElementById("vesk-custom-css"), null, { timeout: 3000 });
  });

  await check("look: the zoom of the look scales the page in a browser", async () => {
    await showLook(page, { ...bistroMesh, uiScale: 1.2 });
    await page.waitForFunction(() => document.body.style.zoom === "1.2", null, { timeout: 3000 });
  });

  await check("look: the eight packs side by side in one theme", async () => {
    const shots = [];
    await page.setViewportSize({ width: 600, height: 400 });
    for (const pack of PACKS) {
      await showLook(page, { ...bistroMesh, theme: "espresso", background: { kind: "pack", pack, intensity: 0.8, speed: 0 } });
      const drawn = await page.locator(".bd-pack svg").getAttribute("data-pack");
      assert(drawn === pack, `pack ${pack} drew ${drawn}`);
      await page.evaluate(() => document.querySelector(".app-layout")?.style.setProperty("visibility", "hidden"));
      shots.push((await page.screenshot()).toString("base64"));
    }
    await page.setViewportSize({ width: 1320, height: 850 });
    await page.setContent(`<link rel="icon" href="data:,"><body style="margin:0;display:grid;grid-template-columns:repeat(4,330px);align-content:start;gap:4px;background:#222;font:13px sans-serif;color:#eee">
      ${shots.map((s, i) => `<figure style="margin:0"><img width="330" src="data:image/png;base64,${s}"><figcaption>${PACKS[i]}</figcaption></figure>`).join("")}</body>`);
    await page.screenshot({ path: join(results, "look-packs.png"), fullPage: true });
    await page.goto(baseUrl);
  });

  await check("look: a pack drifts, but not while the system asks for reduced motion", async () => {
    await showLook(page, { ...bistroMesh, background: { kind: "pack", pack: "tiles", speed: 0.5 } });
    const moving = () => page.locator(".bd-pack").getAttribute("data-moving");
    assert((await moving()) === "on", "the pack stands still");
    const animation = await page.evaluate(() => getComputedStyle(document.querySelector(".bd-drift")).animationName);
    assert(animation === "bd-drift", `animation ${animation}`);
    await page.emulateMedia({ reducedMotion: "reduce" });
    await page.waitForFunction(() => document.querySelector(".bd-pack").dataset.moving === "off", null, { timeout: 3000 });
    await page.emulateMedia({ reducedMotion: "no-preference" });
  });

  await check("look: without WebGL the aurora shows the mesh art", async () => {
    const gl = await page.evaluate(() => !!document.createElement("canvas").getContext("webgl"));
    await withBrowser({ browserPath, env }, ["--disable-gpu", "--disable-webgl", "--disable-3d-apis"], { width: 900, height: 600 }, async (p) => {
      await p.goto(baseUrl);
      await p.waitForFunction(() => localStorage.getItem("vesk.mock.v1"), null, { timeout: 10_000 });
      await showLook(p, { ...bistroMesh, background: { kind: "aurora", intensity: 0.75 } });
      const noGl = await p.evaluate(() => !document.createElement("canvas").getContext("webgl"));
      assert(noGl, "WebGL is still there");
      await p.waitForFunction(() => document.querySelector(".backdrop")?.dataset.kind === "mesh", null, { timeout: 3000 });
      assert((await p.locator(".bd-canvas").count()) === 0, "a canvas was left behind");
    });
    console.log(`    (the main browser has WebGL: ${gl})`);
  });

  await check("look: with software GL the aurora draws, pauses while hidden and holds one still frame under reduced motion", async () => {
    await withBrowser({ browserPath, env }, ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"], { width: 1320, height: 850 }, async (p) => {
      const problems = [];
      p.on("console", (m) => m.type() === "error" && problems.push(m.text()));
      await p.goto(baseUrl);
      await p.waitForFunction(() => localStorage.getItem("vesk.mock.v1"), null, { timeout: 10_000 });
      const frosted = {
        ...base, theme: "glasshouse", mode: "dark", surface: "glass", rendering: "quality", tickets: "glass",
        glass: { blur: 22, opacity: 0.55, saturation: 1.4, sheen: 0.55, noise: 0.25, tint: 0.08, edge: 0.7 },
        background: { kind: "aurora", intensity: 0.75, speed: 1 }, fonts: { display: "fraunces", ui: "onest", mono: "jetbrains" },
      };
      await showLook(p, frosted);
      const hasGl = await p.evaluate(() => !!document.createElement("canvas").getContext("webgl"));
      assert(hasGl, "this Chromium offers no software GL");
      const canvas = p.locator(".bd-canvas");
      await canvas.waitFor({ state: "attached", timeout: 5000 });
      const frames = async () => Number(await canvas.getAttribute("data-frames"));
      const renderer = await canvas.getAttribute("data-renderer");
      await sleep(400);
      const a = await frames();
      await sleep(1000);
      const b = await frames();
      const cap = renderer === "software" ? 20 : 30;
      assert(b - a >= 3, `only ${b - a} frames in a second`);
      assert(b - a <= cap + 2, `${b - a} frames in a second, above ${cap}`);
      const size = await canvas.evaluate((c) => [c.width, c.height, c.parentElement.clientWidth]);
      assert(size[0] <= Math.round(size[2] * (renderer === "software" ? 0.35 : 0.5)) + 1, `canvas ${size}`);
      console.log(`    (${renderer} renderer, ${b - a} frames a second, ${size[0]}x${size[1]} canvas)`);
      await specimen(p, { glass: true });
      await sleep(300);
      await p.screenshot({ path: join(results, "look-glasshouse-aurora.png") });

      await p.evaluate(() => {
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
        document.dispatchEvent(new Event("visibilitychange"));
    });
    // A loaded machine may take a while to see the change: wait until the count holds, then watch it.
    const c = await settled(frames);
    await sleep(700);
    const d = await frames();
    assert(d - c <= 1, `drew ${d - c} frames while hidden`);
    await p.evaluate(() => {
      delete document.visibilityState;
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await sleep(500);
    assert((await frames()) > d + 2, "did not start again when shown");

    await p.emulateMedia({ reducedMotion: "reduce" });
    const e = await settled(frames);
    await sleep(800);
    const f = await frames();
    assert(f === e, `drew ${f - e} frames under reduced motion`);
    assert(problems.length === 0, problems.join("\n"));
    });
  });

  await check("look: a look code copied in one page and pasted in another gives the same variables", async () => {
    const code = await lookCodeBundle();
    await withBrowser({ browserPath, env }, ["--disable-gpu"], { width: 1320, height: 850 }, async (other) => {
      const sender = {
        ...bistroMesh, name: "Sender", theme: "sakura", mode: "dark", accent: "#2f6fc0", radius: 14, surface: "acrylic",
        fonts: { display: "playfair", ui: "nunito", mono: "fira" }, background: { kind: "image", image: "/home/someone/cat.png", veil: 0.5 },
      };
      await showLook(page, sender);
      const sent = await readVars(page);
      await page.evaluate(code);
      const copied = await page.evaluate(async () => {
        const a = JSON.parse(localStorage.getItem("vesk.mock.v1")).settings.appearance;
        return window.__lookCode.encodeLook(a);
    });
    assert(copied.startsWith("vesk-look:"), copied.slice(0, 20));

    await other.goto(baseUrl);
    await other.waitForFunction(() => localStorage.getItem("vesk.mock.v1"), null, { timeout: 10_000 });
    await showLook(other, { ...base, name: "Receiver", customCss: "/* mine */", theme: "lagoon" });
    await other.evaluate(code);
    const decoded = await other.evaluate((text) => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      const next = window.__lookCode.decodeLook(text, data.settings.appearance);
      data.settings.appearance = next;
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
      return next;
    }, copied);
    assert(decoded && decoded.name === "Receiver" && decoded.customCss === "/* mine */", JSON.stringify(decoded).slice(0, 200));
    assert(decoded.background.image === null, "the picture's path travelled");
    await other.reload();
    await other.waitForFunction(() => document.documentElement.dataset.palette === "sakura", null, { timeout: 5000 });
    const got = await readVars(other);
    assert(JSON.stringify(got) === JSON.stringify(sent), `sent ${JSON.stringify(sent)}\n got ${JSON.stringify(got)}`);
    assert(await other.evaluate(() => document.getElementById("vesk-custom-css")?.textContent === "/* mine */"), "the receiver's CSS went");
    });
  });

  await showLook(page, { ...base, background: { kind: "plain" } });
}
