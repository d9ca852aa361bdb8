// Browser checks of the picture effects (canvas runs here) and screenshots of
// the shared widgets on a test page built from scripts/harness.
import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { serve } from "../static-server.mjs";

// The formulas, written out again here so the page's code is checked against them.
const grey = (r, g, b) => 0.299 * r + 0.587 * g + 0.114 * b;
const clamp = (v) => Array.from(new Uint8ClampedArray([v]))[0];
const FORMULAS = {
  mono: ([r, g, b, a]) => [grey(r, g, b), grey(r, g, b), grey(r, g, b), a].map(clamp),
  sepia: ([r, g, b, a]) => [
    Math.min(255, 0.393 * r + 0.769 * g + 0.189 * b),
    Math.min(255, 0.349 * r + 0.686 * g + 0.168 * b),
    Math.min(255, 0.272 * r + 0.534 * g + 0.131 * b), a,
  ].map(clamp),
  invert: ([r, g, b, a]) => [255 - r, 255 - g, 255 - b, a],
};

function ditherExpected(pixels, w, h) {
  const v = pixels.map(([r, g, b, a]) => grey(r, g, b) * (a / 255) + 255 * (1 - a / 255));
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) {
    const p = y * w + x;
    const old = v[p];
    const nv = old < 128 ? 0 : 255;
    v[p] = nv;
    const err = old - nv;
    if (x + 1 < w) v[p + 1] += (err * 7) / 16;
    if (y + 1 < h) {
      if (x > 0) v[p + w - 1] += (err * 3) / 16;
      v[p + w] += (err * 5) / 16;
      if (x + 1 < w) v[p + w + 1] += err / 16;
    }
  }
  return v.map((nv, p) => [nv, nv, nv, nv === 255 && pixels[p][3] < 40 ? 0 : 255]);
}

// Opaque colours plus fully clear pixels: canvases store colour premultiplied,
// so partly clear ones would not come back exactly.
function fixture(w, h) {
  const out = [];
  for (let i = 0; i < w * h; i++) {
    out.push(i % 7 === 3 ? [0, 0, 0, 0] : [(i * 53) % 256, (i * 97 + 40) % 256, (i * 31 + 200) % 256, 255]);
  }
  return out;
}

export async function run({ page, baseUrl, check, assert, results, ui }) {
  await check("widgets: the picture effects match their formulas pixel by pixel in Chromium", async () => {
    await page.goto(baseUrl);
    const chunk = readdirSync(join(ui, "dist", "assets")).find((n) => /^picture-.*\.js$/.test(n));
    assert(chunk, "the build has no picture chunk");
    const W = 8;
    const H = 6;
    const source = fixture(W, H);
    const got = await page.evaluate(async ([name, pixels, w, h]) => {
      const m = await import(`/assets/${name}`);
      const canvas = document.createElement("canvas");
      canvas.width = w;
      canvas.height = h;
      const ctx = canvas.getContext("2d");
      const data = ctx.createImageData(w, h);
      pixels.forEach((p, i) => data.data.set(p, i * 4));
      ctx.putImageData(data, 0, 0);
      const src = canvas.toDataURL("image/png");
      const read = async (url, size) => {
        const img = await m.loadPicture(url);
        const c = document.createElement("canvas");
        c.width = size;
        c.height = size;
        const cx = c.getContext("2d");
        cx.drawImage(img, 0, 0);
        return Array.from(cx.getImageData(0, 0, size, size).data);
      };
      // A square source of exactly the output size, so drawing it scales nothing.
      const square = document.createElement("canvas");
      square.width = w;
      square.height = w;
      square.getContext("2d").drawImage(canvas, 0, 0);
      const sq = square.toDataURL("image/png");
      const out = {};
      for (const effect of ["mono", "sepia", "invert", "dither"]) out[effect] = await read(await m.applyEffect(sq, effect, w), w);
      out.source = await read(sq, w);
      const big = await m.applyEffect(src.length ? sq : sq, "pixel", 64);
      out.pixel = await read(big, 64);
      return out;
    }, [chunk, source, W, H]);
    const srcPx = [];
    for (let i = 0; i < got.source.length; i += 4) srcPx.push(got.source.slice(i, i + 4));
    for (const effect of ["mono", "sepia", "invert"]) {
      srcPx.forEach((p, i) => {
        if (p[3] !== 255) return;
        const want = FORMULAS[effect](p);
        const have = got[effect].slice(i * 4, i * 4 + 4);
        assert(want.every((v, k) => v === have[k]), `${effect} pixel ${i}: want ${want} got ${have}`);
      });
    }
    const dither = ditherExpected(srcPx, W, W);
    dither.forEach((want, i) => {
      const have = got.dither.slice(i * 4, i * 4 + 4);
      if (want[3] === 0) assert(have[3] === 0, `dither pixel ${i} should be clear, got ${have}`);
      else assert(want.every((v, k) => v === have[k]), `dither pixel ${i}: want ${want} got ${have}`);
    });
    // Pixel: 16 by 16 blocks enlarged without smoothing, so every 4 by 4 block is one colour.
    for (let by = 0; by < 16; by++) for (let bx = 0; bx < 16; bx++) {
      const at = (x, y) => got.pixel.slice((y * 64 + x) * 4, (y * 64 + x) * 4 + 4).join();
      const first = at(bx * 4, by * 4);
      for (let dy = 0; dy < 4; dy++) for (let dx = 0; dx < 4; dx++) {
        assert(at(bx * 4 + dx, by * 4 + dy) === first, `pixel block ${bx},${by} is not one colour`);
      }
    }
  });

  execFileSync("npx", ["vite", "build", "--config", "scripts/harness/vite.config.ts"], { cwd: ui, stdio: "inherit" });
  const harness = await serve(join(ui, "test-results", "harness"));
  try {
    const mockChunk = readdirSync(join(ui, "test-results", "harness", "assets")).find((n) => /^mock-.*\.js$/.test(n));
    const invoke = (cmd, args = {}) => page.evaluate(async ([chunk, c, a]) => {
      const { mockInvoke } = await import(`/assets/${chunk}`);
      return mockInvoke(c, a);
    }, [mockChunk, cmd, args]);

    await check("widgets: the look editor shows a dithered emoji", async () => {
      await page.goto(`${harness.url}?show=widgets`);
      await page.getByRole("group", { name: "Open this folder" }).waitFor({ timeout: 10_000 });
      const vesk = (await invoke("items_list")).find((it) => it.title === "Vesk");
      await invoke("item_update", { id: vesk.id, patch: { data: { ...vesk.data, look: {
        icon: { kind: "emoji", value: "🍳", effect: "dither", bg: "paper" },
        title: { color: "accent", font: "display", weight: "bold", animation: "wave" },
      } } } });
      await page.goto(`${harness.url}?show=editor`);
      const dialog = page.getByRole("dialog", { name: "Icon and title" });
      await dialog.waitFor({ timeout: 10_000 });
      const picture = dialog.locator(".le-preview .ilook-picture").first();
      await picture.waitFor({ timeout: 10_000 });
      const colours = await picture.evaluate(async (img) => {
        await img.decode();
        const c = document.createElement("canvas");
        c.width = img.naturalWidth;
        c.height = img.naturalHeight;
        const ctx = c.getContext("2d");
        ctx.drawImage(img, 0, 0);
        const d = ctx.getImageData(0, 0, c.width, c.height).data;
        const seen = new Set();
        for (let i = 0; i < d.length; i += 4) seen.add(d[i + 3] === 0 ? "clear" : `${d[i]},${d[i + 1]},${d[i + 2]},${d[i + 3]}`);
        return [...seen];
      });
      assert(colours.every((c) => ["clear", "0,0,0,255", "255,255,255,255"].includes(c)), `dither left colours ${colours.slice(0, 5)}`);
      assert(colours.includes("0,0,0,255"), "the dithered emoji has no black pixels: is an emoji font installed?");
      await page.waitForTimeout(300);
      await page.screenshot({ path: join(results, "widgets-look-editor.png") });
      await invoke("item_update", { id: vesk.id, patch: { data: { ...vesk.data } } });
    });

    await check("widgets: the fire bar, the session rail and the linked items", async () => {
      await page.goto(`${harness.url}?show=widgets`);
      await page.getByRole("list", { name: "Agent sessions" }).waitFor({ timeout: 10_000 });
      assert(await page.getByRole("button", { name: "Continue last" }).isDisabled(), "Continue last should be off with no sessions");
      await page.getByRole("button", { name: "Link something" }).click();
      await page.getByRole("dialog", { name: "Link something" }).waitFor();
      await page.getByRole("button", { name: /^Welcome to Vesk/ }).click();
      await page.getByRole("link", { name: /Welcome to Vesk/ }).waitFor({ timeout: 5_000 });
      await page.screenshot({ path: join(results, "widgets-gallery.png"), fullPage: true });
    });
  } finally {
    await harness.close();
  }
}
