// The look in the real program: the stored look on the page, the fonts from our
// own scheme, the WebKit zoom, the title bar, the backdrop's art and aurora.
import { execFile } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);

// Openbox's frame around our window: [left, right, top, bottom], zero when undecorated.
async function frameExtents() {
  const { stdout: ids } = await run("xdotool", ["search", "--onlyvisible", "--name", "^Vesk$"]);
  const id = ids.trim().split("\n")[0];
  const { stdout } = await run("xprop", ["-id", id, "_NET_FRAME_EXTENTS"]);
  const m = stdout.match(/= (\d+), (\d+), (\d+), (\d+)/);
  return m ? m.slice(1).map(Number) : [0, 0, 0, 0];
}

// The view's snapshot waits for a paint, and a still page without accelerated compositing
// may not paint again: a speck that changes each frame for a few seconds gives it one.
export async function keepPainting(exec, ms = 4000) {
  await exec(`const speck = document.createElement('div');
    speck.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
    document.body.appendChild(speck);
    const end = performance.now() + ${ms};
    const tick = (now) => {
      speck.style.background = Math.floor(now / 16) % 2 ? 'rgba(0,0,0,0.01)' : 'rgba(0,0,0,0.02)';
      if (now < end) requestAnimationFrame(tick); else speck.remove();
    };
    requestAnimationFrame(tick);
    return true;`);
}

export async function runLookChecks({ check, expect, until, sleep, exec, inPage, invoke, navigate, wd, session, artifacts }) {
  const shot = async (name) => {
    await keepPainting(exec);
    const png = await wd("GET", `/session/${session}/screenshot`);
    writeFileSync(join(artifacts, name), Buffer.from(png, "base64"));
  };
  const original = (await invoke("settings_get")).ok;
  // Saves a look, reloads the page with it and waits until the page wears it.
  const wear = async (change) => {
    const settings = { ...original, onboarded: true, appearance: { ...(original.appearance || {}), ...change } };
    const saved = await invoke("settings_set", { settings });
    expect(saved.ok, JSON.stringify(saved));
    await navigate("vesk://app/index.html");
    await until("the backdrop", () => exec("return !!window.__VESK_IPC__ && !!document.querySelector('.backdrop')"), 10000);
    await until("the look on the root", () => exec("return document.documentElement.style.getPropertyValue('--accent') !== ''"), 5000);
  };
  const root = () => exec(`const r = document.documentElement;
    return { ...r.dataset, bg: r.style.getPropertyValue('--bg'), kind: document.querySelector('.backdrop').dataset.kind,
      seeThrough: document.querySelector('.backdrop').dataset.seeThrough, appBg: r.style.getPropertyValue('--app-bg') };`);

  await check("look: Midnight dark over the mesh in WebKit, with its fonts from our scheme", async () => {
    await wear({ theme: "midnight", mode: "dark", surface: "glass", windowEffect: "mica",
      fonts: { display: "bricolage", ui: "geist", mono: "geistmono" }, background: { kind: "mesh", intensity: 0.7 } });
    const r = await root();
    expect(r.palette === "midnight" && r.theme === "dark" && r.bg === "#0b0d17", JSON.stringify(r));
    expect(r.kind === "mesh", `backdrop ${r.kind}`);
    // Linux has no window effects: nothing is see-through, whatever the look asks.
    expect(r.seeThrough === "off" && r.appBg === "#0b0d17", JSON.stringify(r));
    const fonts = await inPage(`async () => {
      await document.fonts.load('32px "Bricolage Grotesque Variable"');
      await document.fonts.load('16px "Geist Variable"');
      return document.fonts.check('32px "Bricolage Grotesque Variable"') && document.fonts.check('16px "Geist Variable"');
    }`);
    expect(fonts.ok === true, `fonts ${JSON.stringify(fonts)}`);
    // The faces are in use, not only loaded: Geist sets the line narrower than the fallback.
    const widths = await exec(`const c = document.createElement('canvas').getContext('2d');
      const w = (f) => { c.font = f; return c.measureText('The sidebar and top bar').width; };
      return [w('16px "Geist Variable", "DejaVu Sans"'), w('16px "DejaVu Sans"')];`);
    expect(widths[0] < widths[1] - 5, `widths ${widths}`);
    await sleep(600);
    await shot("look-midnight-mesh.png");
  });

  await check("look: the zoom of the look is the web view's zoom", async () => {
    await wear({ uiScale: 1, background: { kind: "plain" } });
    await sleep(400);
    const before = await exec("return window.innerWidth");
    await wear({ uiScale: 1.25 });
    const after = await until("a zoomed view", async () => {
      const w = await exec("return window.innerWidth");
      return Math.abs(w * 1.25 - before) <= 3 ? w : 0;
    }, 8000);
    expect(after < before, `width ${before} then ${after}`);
    expect(await exec("return document.body.style.zoom === ''"), "the body was zoomed as in a browser");
  });

  await check("look: a native title bar gives the window its decorations, and custom takes them away", async () => {
    await wear({ uiScale: 1, titlebar: "native" });
    await until("a decorated window", async () => (await frameExtents())[2] > 0, 10000);
    await wear({ titlebar: "custom" });
    await until("an undecorated window", async () => (await frameExtents())[2] === 0, 10000);
  });

  await check("look: the aurora draws in WebKit, or its mesh stands in", async () => {
    await wear({ theme: "glasshouse", mode: "dark", surface: "glass", background: { kind: "aurora", intensity: 0.75, speed: 1 }, rendering: "quality" });
    await sleep(1200);
    const state = await exec(`const c = document.querySelector('.bd-canvas');
      return { kind: document.querySelector('.backdrop').dataset.kind, frames: c ? Number(c.dataset.frames) : -1,
        renderer: c ? c.dataset.renderer : 'none' };`);
    if (state.kind === "aurora") {
      expect(state.frames >= 1, JSON.stringify(state));
    } else {
      expect(state.kind === "mesh" && state.frames === -1, JSON.stringify(state));
    }
    const gl = await exec(`const g = document.createElement('canvas').getContext('webgl'); if (!g) return 'no WebGL';
      const i = g.getExtension('WEBGL_debug_renderer_info'); return String(i ? g.getParameter(i.UNMASKED_RENDERER_WEBGL) : g.getParameter(g.RENDERER));`);
    console.log(`# aurora in WebKit: ${JSON.stringify(state)}, renderer ${gl}`);
    await shot("look-glasshouse-aurora.png");
  });

  await check("look: a wallpaper pack draws", async () => {
    await wear({ theme: "bistro", mode: "light", surface: "solid", background: { kind: "pack", pack: "terrazzo", intensity: 0.8 } });
    const pack = await exec("const s = document.querySelector('.bd-pack svg'); return s && s.dataset.pack + ':' + s.querySelectorAll('polygon').length");
    expect(pack === "terrazzo:64", `pack ${pack}`);
    await shot("look-bistro-terrazzo.png");
  });

  await check("look: main wears the look the other windows will load", async () => {
    // The quick-access window reads it when it first opens (see runQuickLookCheck).
    await wear({ ...(original.appearance || {}), theme: "lagoon", mode: "dark", background: { kind: "plain" } });
    expect((await root()).palette === "lagoon", "lagoon on main");
  });
}

// Switches to the quick-access window, waits until it wears the palette `want`, keeps a
// screenshot and switches back; gives what its root says, or null without a quick window.
async function quickWindowLook({ until, exec, wd, session, artifacts }, want, picture) {
  const mainHandle = await wd("GET", `/session/${session}/window`);
  const handles = await wd("GET", `/session/${session}/window/handles`);
  try {
    for (const handle of handles) {
      if (handle === mainHandle) continue;
      await wd("POST", `/session/${session}/window`, { handle });
      if (!(await exec("return !!window.__VESK_IPC__ && window.__VESK_IPC__.label === 'quick'"))) continue;
      const probe = () => exec(`const r = document.documentElement;
        return { palette: r.dataset.palette, theme: r.dataset.theme, bg: r.style.getPropertyValue('--bg') };`);
      // Its settings may still be on their way when the window shows.
      const seen = (await until(`the ${want} look in the quick window`, async () => {
        const now = await probe();
        return now.palette === want ? now : null;
      }, 8000).catch(() => null)) ?? (await probe());
      await new Promise((r) => setTimeout(r, 600));
      await keepPainting(exec);
      const png = await wd("GET", `/session/${session}/screenshot`);
      writeFileSync(join(artifacts, picture), Buffer.from(png, "base64"));
      return seen;
    }
    return null;
  } finally {
    await wd("POST", `/session/${session}/window`, { handle: mainHandle });
  }
}

// Run while the quick-access window is open: it applied the stored look as it loaded.
export async function runQuickLookCheck(ctx) {
  const { check, expect, invoke } = ctx;
  await check("look: the quick-access window wears the stored look", async () => {
    const seen = await quickWindowLook(ctx, "lagoon", "look-quick.png");
    expect(seen, "no quick-access view among the windows");
    expect(seen.palette === "lagoon" && seen.theme === "dark" && seen.bg === "#0a1516", JSON.stringify(seen));
    const settings = (await invoke("settings_get")).ok;
    expect(settings.appearance.theme === "lagoon", "the stored look changed under the check");
  });
}

// Run after runQuickLookCheck: main switches from the dark Lagoon to a light theme, and the
// quick window's next open wears the new palette, not only the light mode.
export async function runQuickThemeChangeCheck(ctx) {
  const { check, expect, invoke } = ctx;
  await check("look: the quick-access window shows a theme changed since it first opened", async () => {
    const before = (await invoke("settings_get")).ok;
    const saved = await invoke("settings_set", {
      settings: { ...before, appearance: { ...(before.appearance || {}), theme: "bistro", mode: "light" } },
    });
    expect(saved.ok, JSON.stringify(saved));
    const opened = await invoke("quick_open");
    expect(!opened.err, JSON.stringify(opened));
    const seen = await quickWindowLook(ctx, "bistro", "look-quick-after-theme-change.png");
    expect(seen, "no quick-access view among the windows");
    expect(seen.palette === "bistro" && seen.theme === "light" && seen.bg !== "#0a1516", JSON.stringify(seen));
  });
}
