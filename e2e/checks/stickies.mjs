// The sticky board and its floating windows, the folders page, the bin, the keyboard card and
// folder drop in the real program. The window manager is asked directly (xdotool, xprop) where
// a sticky window sits and whether it floats.
import { execFile } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { run as folderDropChecks } from "./folderdrop.mjs";

const sh = promisify(execFile);
const STAND_IN = /isn't built yet|hit a snag|Something went wrong/;

async function x(tool, ...args) {
  const { stdout } = await sh(tool, args, { timeout: 10000 });
  return stdout.trim();
}

// Client windows' X ids of a title, decimal as xdotool gives them.
const windowsNamed = (title) => x("xdotool", "search", "--onlyvisible", "--name", `^${title}$`).then((out) => out.split(/\s+/).filter(Boolean), () => []);

async function placeOf(id) {
  const shell = Object.fromEntries((await x("xdotool", "getwindowgeometry", "--shell", id)).split("\n").map((l) => l.split("=")));
  return { x: Number(shell.X), y: Number(shell.Y), width: Number(shell.WIDTH), height: Number(shell.HEIGHT) };
}

const wmState = async (id) => x("xprop", "-id", id, "_NET_WM_STATE");

// Client ids from bottom to top, as the window manager stacks them.
async function stacking() {
  const out = await x("xprop", "-root", "_NET_CLIENT_LIST_STACKING");
  return (out.split("#")[1] || "").split(",").map((h) => String(parseInt(h.trim(), 16)));
}

async function above(upper, lower) {
  const order = await stacking();
  return order.indexOf(upper) > order.indexOf(lower) && order.indexOf(lower) >= 0;
}

export async function run({ check, expect, until, sleep, exec, invoke, wd, session, artifacts, program, root }) {
  const shot = async (name) => {
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `${name}.png`), Buffer.from(png, "base64"));
  };
  const key = (k, mods = {}) =>
    exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: !!arguments[1].ctrl, bubbles: true, cancelable: true })); return true;`, [k, mods]);
  const click = (css) => exec("const e = document.querySelector(arguments[0]); if (e) e.click(); return !!e;", [css]);
  const count = (css) => exec("return document.querySelectorAll(arguments[0]).length", [css]);
  const clean = async (css) => {
    const found = await exec(`const v = document.querySelector(arguments[0]);
      return { shown: !!v, text: v ? v.innerText : "", placeholders: document.querySelectorAll('.placeholder, .screen-snag').length,
        errors: [...document.querySelectorAll('.w-toast.tone-error')].map((t) => t.textContent) };`, [css]);
    expect(found.shown, `no ${css}`);
    expect(!STAND_IN.test(found.text) && found.placeholders === 0, `a stand-in or error card: ${found.text.slice(0, 200)}`);
    expect(found.errors.length === 0, `error toasts: ${found.errors.join(" / ")}`);
  };
  const make = async (input) => {
    const made = await invoke("item_create", { input });
    expect(made.ok && made.ok.id, JSON.stringify(made));
    return made.ok.id;
  };

  const main = await wd("GET", `/session/${session}/window`);
  // Switches the driver to the sticky window of `id` (its page's label); the caller switches back.
  const toSticky = async (id) => {
    await until(`the window sticky-${id}`, async () => {
      for (const handle of await wd("GET", `/session/${session}/window/handles`)) {
        if (handle === main) continue;
        await wd("POST", `/session/${session}/window`, { handle });
        const label = await exec("return window.__VESK_IPC__ ? window.__VESK_IPC__.label : ''").catch(() => "");
        if (label === `sticky-${id}`) return true;
      }
      await wd("POST", `/session/${session}/window`, { handle: main });
      return false;
    }, 10000);
  };
  const toMain = () => wd("POST", `/session/${session}/window`, { handle: main }).catch(() => {});

  const ids = {};
  await check("stickies: the board shows several colours and a collapsed note", async () => {
    const settings = await invoke("settings_get");
    await invoke("settings_set", { settings: { ...settings.ok, onboarded: true } });
    ids.standup = await make({ kind: "sticky", title: "Standup", body: "Demo the board at ten", pinned: true, data: { color: "peach", collapsed: false, onTop: true } });
    ids.milk = await make({ kind: "sticky", title: "", body: "Buy oat milk\nand bread", data: { color: "sky", collapsed: true, onTop: true } });
    ids.ship = await make({ kind: "sticky", title: "Ship it", body: "Tag the release on Friday", data: { color: "rose", collapsed: false, onTop: true } });
    ids.float = await make({ kind: "sticky", title: "Float me", body: "I sit where you leave me.", data: { color: "mint", collapsed: false, onTop: true } });
    ids.missing = await make({ kind: "folder", title: "Old invoices", data: { path: "/nowhere/old-invoices" } });
    ids.here = await make({ kind: "folder", title: "Fixture app", data: { path: process.env.VESK_E2E_FIXTURE_APP || "/tmp" } });
    ids.binned = await make({ kind: "note", title: "Draft to drop", body: "Gone soon" });
    expect((await invoke("item_delete", { id: ids.binned })).ok === null, "the draft went to the bin");
    await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
    await key("g");
    await key("s");
    await until("the board with four notes", async () => (await count(".stickies-board .sticky-card")) >= 4, 8000);
    expect((await count(`.sticky-card[data-id="${ids.milk}"] .sticky-peek`)) === 1, "the collapsed note shows its peek");
    expect((await count(".stickies-filters .sticky-swatch")) >= 4, "a colour filter swatch per colour in use");
    await clean(".route-view");
    await sleep(400);
    await shot("stickies-board");
  });

  let wid = "";
  let left = null;
  await check("stickies: a window opened, moved, resized, closed and opened again sits where it was left", async () => {
    const opened = await invoke("sticky_open", { id: ids.float });
    expect(opened.ok === null, JSON.stringify(opened));
    wid = (await until("the sticky window on screen", async () => (await windowsNamed("Sticky note"))[0], 8000));
    try {
      await toSticky(ids.float);
      await until("the note in its window", () => exec("return !!document.querySelector('.sticky-window .sticky-body')"), 8000);
      await clean(".sticky-window");
      expect(await exec("return document.documentElement.dataset.window") === "sticky", "the root is marked as a sticky window");
    } finally {
      await toMain();
    }
    const start = await placeOf(wid);
    const target = { x: start.x > 400 ? 120 : start.x + 300, y: start.y > 300 ? 90 : start.y + 200 };
    await x("xdotool", "windowmove", "--sync", wid, String(target.x), String(target.y));
    await x("xdotool", "windowsize", "--sync", wid, "380", "330");
    left = await until("the window at its new place and size", async () => {
      const now = await placeOf(wid);
      return Math.abs(now.x - target.x) <= 2 && Math.abs(now.y - target.y) <= 2 && now.width === 380 && now.height === 330 ? now : null;
    }, 5000);
    // One save, 600 ms after the last change, in logical pixels.
    await until("the place and size saved in the note", async () => {
      const got = await invoke("item_get", { id: ids.float });
      const d = got.ok && got.ok.data;
      return d && Math.abs(d.y - left.y) <= 40 && Math.abs(d.x - left.x) <= 40 && d.w === 380 && d.h === 330;
    }, 5000);
    try {
      await toSticky(ids.float);
      await shot("stickies-window");
      // Clicked after the script returns: the window goes away with its page.
      expect(await exec("const e = document.querySelector(arguments[0]); if (e) setTimeout(() => e.click(), 50); return !!e;",
        [".sticky-grip button[aria-label='Close']"]), "no Close in the grip");
    } finally {
      await toMain();
    }
    await until("the window closed", async () => (await windowsNamed("Sticky note")).length === 0, 5000);
    const again = await invoke("sticky_open", { id: ids.float });
    expect(again.ok === null, JSON.stringify(again));
    wid = await until("the window again", async () => (await windowsNamed("Sticky note"))[0], 8000);
    const back = await until("the window placed", async () => {
      const now = await placeOf(wid);
      return Math.abs(now.x - left.x) <= 2 && Math.abs(now.y - left.y) <= 2 ? now : null;
    }, 5000).catch(async () => placeOf(wid));
    expect(Math.abs(back.x - left.x) <= 2 && Math.abs(back.y - left.y) <= 2, `left at ${left.x},${left.y}, back at ${back.x},${back.y}`);
    expect(Math.abs(back.width - left.width) <= 2 && Math.abs(back.height - left.height) <= 2,
      `left ${left.width}×${left.height}, back ${back.width}×${back.height}`);
  });

  await check("stickies: the window floats above main until its float toggle is turned off", async () => {
    expect(wid, "no sticky window");
    const mainId = (await windowsNamed("Vesk"))[0];
    expect(mainId, "main is not on screen");
    expect((await wmState(wid)).includes("_NET_WM_STATE_ABOVE"), `sticky state: ${await wmState(wid)}`);
    await x("xdotool", "windowactivate", "--sync", mainId);
    await until("main active", async () => (await x("xdotool", "getactivewindow")) === mainId, 5000);
    expect(await above(wid, mainId), `stacking with main active: ${await stacking()}`);
    try {
      await toSticky(ids.float);
      await until("the float toggle", () => click(".sticky-grip button[aria-label='Stop floating above other windows']"), 5000);
      await until("the toggle turned off", () => exec("return !!document.querySelector(\".sticky-grip button[aria-label='Float above other windows']\")"), 5000);
    } finally {
      await toMain();
    }
    await until("the above state gone", async () => !(await wmState(wid)).includes("_NET_WM_STATE_ABOVE"), 5000);
    await until("onTop false in the note", async () => (await invoke("item_get", { id: ids.float })).ok.data.onTop === false, 5000);
    await x("xdotool", "windowactivate", "--sync", mainId);
    await until("main above the note", () => above(mainId, wid), 5000);
    await invoke("sticky_close", { id: ids.float });
    await until("the window closed", async () => (await windowsNamed("Sticky note")).length === 0, 5000);
  });

  await check("folders: the page opens with a missing folder", async () => {
    await key("4", { ctrl: true });
    await until("the missing mark", () => exec(`return !!document.querySelector('.folder-card[data-id="${ids.missing}"] .folder-missing')`), 8000);
    expect((await count(`.folder-card[data-id="${ids.missing}"] .w-firemini`)) === 0, "launch buttons on a missing folder");
    expect((await count(`.folder-card[data-id="${ids.here}"] .w-firemini`)) >= 1, "no launch buttons on an existing folder");
    await clean(".route-view");
    await sleep(400);
    await shot("folders-missing");
  });

  await check("folders: the detail's title is the name field, shown once", async () => {
    await click(`.folder-card[data-id="${ids.here}"] .folder-card-title`);
    await until("the folder detail", () => exec("return !!document.querySelector('.folder-detail h2 input[aria-label=\"Folder name\"]')"), 8000);
    const detail = await exec(`const d = document.querySelector('.folder-detail');
      return { name: d.querySelector('h2 input').value, text: d.innerText };`);
    expect(detail.name === "Fixture app" && !detail.text.includes("Fixture app"), JSON.stringify(detail).slice(0, 200));
    await sleep(500);
    await shot("folders-detail");
    await exec("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })); return true;");
    await until("the detail closed", async () => (await count(".folder-detail")) === 0, 5000);
  });

  await check("bin: the view lists what was deleted with the days left", async () => {
    await until("the bin button", () => exec(`const b = [...document.querySelectorAll('button')].find((e) => e.textContent.trim() === 'Recycle bin' || e.getAttribute('aria-label') === 'Recycle bin');
      if (b) b.click(); return !!b;`), 5000);
    await until("the binned draft", () => exec(`return !!document.querySelector('.bin-row[data-id="${ids.binned}"]')`), 8000);
    const row = await exec(`return document.querySelector('.bin-row[data-id="${ids.binned}"]').innerText`);
    expect(row.includes("30 days left"), `the row: ${row}`);
    await clean(".route-view");
    await sleep(400);
    await shot("bin-view");
  });

  await check("keyboard: ? opens the card with every group", async () => {
    await key("?");
    await until("the keyboard card", () => exec("return !!document.querySelector('[role=dialog]')"), 5000);
    const text = await exec("return document.querySelector('[role=dialog]').textContent");
    for (const want of ["Keyboard", "Global", "Go to", "Lists", "In a view", "Lock the lockbox"]) expect(text.includes(want), `the card lacks ${want}`);
    await clean("[role=dialog]");
    await sleep(400);
    await shot("keyboard-card");
    await key("Escape");
    await until("the card closed", async () => !(await exec("return !!document.querySelector('[role=dialog]')")), 5000);
  });

  await folderDropChecks({ check, expect, until, sleep, exec, invoke, program, root });
}
