// Folders dragged onto the real program with the pointer, from the build's drag source (a window
// that drags the file: URIs it is given, as a file manager would).
import { execFile, spawn } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { promisify } from "node:util";

const sh = promisify(execFile);
const xdotool = async (...args) => (await sh("xdotool", args, { timeout: 10000 })).stdout.trim();
const firstWindow = (title) => xdotool("search", "--onlyvisible", "--name", `^${title}$`).then((out) => out.split(/\s+/)[0] || "", () => "");

async function centre(id) {
  const g = Object.fromEntries((await xdotool("getwindowgeometry", "--shell", id)).split("\n").map((l) => l.split("=")));
  return { x: Number(g.X) + Math.floor(Number(g.WIDTH) / 2), y: Number(g.Y) + Math.floor(Number(g.HEIGHT) / 2) };
}

export async function run({ check, expect, until, sleep, exec, invoke, program, root }) {
  const tool = join(dirname(program), "vesk-drag-source");
  // Drags `paths` from the drag source to the middle of main and lets go, until `landed` says the
  // page took it: a press on a window that has only just appeared is sometimes lost.
  const dragOnto = async (paths, what, landed) => {
    const source = spawn(tool, paths.map((p) => `file://${encodeURI(p)}`), { stdio: "ignore" });
    try {
      const from = await until("the drag source", () => firstWindow("Vesk drag source"), 5000);
      await sleep(300);
      for (let attempt = 1; ; attempt++) {
        await dragOnce(from);
        const took = await until(what, landed, 4000).then(() => true, (e) => (attempt === 3 ? Promise.reject(e) : false));
        if (took) return;
      }
    } finally {
      source.kill();
    }
  };
  const dragOnce = async (from) => {
    const main = await firstWindow("Vesk");
    expect(main, "main is not on screen");
    const start = await centre(from);
    const end = await centre(main);
    await xdotool("mousemove", String(start.x), String(start.y));
    await sleep(200);
    await xdotool("mousedown", "1");
    for (let i = 1; i <= 20; i++) {
      const at = (a, b) => String(Math.round(a + ((b - a) * i) / 20));
      await xdotool("mousemove", at(start.x, end.x), at(start.y, end.y));
      await sleep(40);
    }
    await sleep(400);
    await xdotool("mouseup", "1");
  };
  const folders = [join(root, "work/dropped one"), join(root, "work/dropped-two")];
  const file = join(root, "work/notes.txt");

  await check("folder drop: a file alone dropped on main shows only the toast, and the view stays", async () => {
    expect(existsSync(tool), `no drag source at ${tool}`);
    for (const f of folders) mkdirSync(f, { recursive: true });
    writeFileSync(file, "not a folder\n");
    await dragOnto([file], "the toast", () => exec("return document.body.innerText.includes('Drop folders onto Vesk to file them.')"));
    expect(!(await exec("return !!document.querySelector('[role=dialog]')")), "a filing dialog opened for a file");
    expect(await exec("return location.href") === "vesk://app/index.html", "the view opened the dropped file");
  });

  await check("folder drop: two folders dropped on main are filed as shortcuts", async () => {
    await dragOnto(folders, "the filing dialog", () => exec("const d = document.querySelector('[role=dialog]'); return !!d && d.textContent.includes('File 2 folders')"));
    expect(await exec("return document.querySelector('[role=dialog]').textContent.includes('dropped one, dropped-two')"), "the lede names both folders");
    expect(await exec(`const b = [...document.querySelectorAll('[role=dialog] button')].find((e) => e.textContent.startsWith('As a folder shortcut'));
      if (b) b.click(); return !!b;`), "no shortcut choice");
    await until("Filed 2 folders", () => exec("return document.body.innerText.includes('Filed 2 folders')"), 5000);
    await until("the folders view", () => exec("return !!document.querySelector('.route-view[data-view=\"folders\"]')"), 5000);
    const items = ((await invoke("items_list")).ok || []).filter((i) => i.kind === "folder");
    for (const [path, title] of [[folders[0], "dropped one"], [folders[1], "dropped-two"]]) {
      expect(items.some((i) => i.data.path === path && i.title === title), `no folder item ${title} at ${path}`);
    }
  });
}
