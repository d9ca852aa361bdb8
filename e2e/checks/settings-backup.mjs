// The backup and launching panes in the real program (WebKitGTK): a folder set, "Copy now" making a
// real copy that the list then shows, and the tools the launching pane found.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keepPainting } from "./look.mjs";

export async function run({ check, expect, until, exec, invoke, navigate, wd, session, artifacts, root }) {
  const shot = async (name) => {
    // Toasts fade on their own timers; the picture waits so they cover nothing.
    await until("the toasts gone", () => exec("return document.querySelectorAll('.w-toast').length === 0"), 8000).catch(() => {});
    await keepPainting(exec);
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, name), Buffer.from(png, "base64"));
  };
  const clean = async () => {
    const found = await exec(`const v = document.querySelector('.set-pane, [role=tabpanel], #main');
      const errors = [...document.querySelectorAll('.w-toast.tone-error')].map((t) => t.textContent);
      return { standIn: !!v && /isn't built yet/.test(v.textContent), errors };`);
    expect(!found.standIn, "the pane shows a stand-in");
    expect(found.errors.length === 0, `error toasts: ${found.errors.join(" / ")}`);
  };
  const openTab = async (title) => {
    await exec(`const t = [...document.querySelectorAll('[role=tab]')].find((e) => e.textContent.trim() === arguments[0]);
      if (t) t.click(); return !!t;`, [title]);
    await until(`the ${title} pane`, () => exec("return document.querySelector('#set-sec-title')?.textContent === arguments[0]", [title]), 5000);
  };
  const folder = join(root, "backup-copies");
  mkdirSync(folder, { recursive: true });
  const before = (await invoke("settings_get")).ok;

  await check("settings-backup: with a folder set, Copy now makes a copy and the pane lists it", async () => {
    const set = await invoke("settings_set", { settings: { ...before, onboarded: true, backupFolder: folder, backupKeep: 10 } });
    expect(set.ok, JSON.stringify(set));
    await navigate("vesk://app/index.html");
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
    await exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: ',', ctrlKey: true, bubbles: true, cancelable: true })); return true;`);
    await until("the settings tabs", () => exec("return document.querySelectorAll('[role=tab]').length === 12"), 5000);
    await openTab("Backup");
    await until("the folder in the pane", () => exec("return document.querySelector('#set-keep')?.textContent.includes('backup-copies')"), 5000);
    const enabled = await until("Copy now enabled", () => exec(`const b = [...document.querySelectorAll('#set-keep button')].find((e) => e.textContent === 'Copy now');
      return b && !b.disabled ? (b.click(), true) : false;`), 5000);
    expect(enabled, "Copy now");
    const name = await until("a listed copy", () => exec("return document.querySelector('.bk-copy-name')?.getAttribute('title')"), 15000);
    expect(name.startsWith(folder) && name.endsWith(".veskbk"), `the copy is ${name}`);
    const listed = (await invoke("backup_list")).ok;
    expect(Array.isArray(listed) && listed.length >= 1, JSON.stringify(listed));
    await clean();
    await exec("document.querySelector('#set-keep').scrollIntoView({ block: 'end' }); return true;");
    await shot("settings-backup-copies.png");
  });

  await check("settings-backup: Keep shows the 200 it saved, not the 500 typed, while focused", async () => {
    const found = await wd("POST", `/session/${session}/element`, { using: "css selector", value: ".bk-keep-input" });
    const keep = Object.values(found)[0];
    await wd("POST", `/session/${session}/element/${keep}/clear`, {});
    await wd("POST", `/session/${session}/element/${keep}/value`, { text: "500" });
    const state = await until("the saved Keep", async () => {
      const now = await exec(`const k = document.querySelector('.bk-keep-input');
        return { value: k.value, focused: document.activeElement === k };`);
      return now.value === "200" ? now : null;
    }, 5000).catch(async () => exec("const k = document.querySelector('.bk-keep-input'); return { value: k.value };"));
    expect(state.value === "200", `Keep shows ${JSON.stringify(state)}`);
    // The field shows the clamped figure at once; its save lands a moment later.
    const stored = async () => (await invoke("settings_get")).ok.backupKeep;
    await until("Keep saved as 200", async () => (await stored()) === 200, 5000)
      .catch(async (error) => { throw new Error(`${error.message}: stored ${await stored()}`); });
    await exec("document.querySelector('.bk-keep-input').scrollIntoView({ block: 'center' }); return true;");
    await shot("settings-backup-keep.png");
  });

  await check("settings-backup: the launching pane shows the tools it found", async () => {
    await openTab("Launching");
    await until("the found chips", () => exec("return document.querySelectorAll('.set-found').length >= 3"), 10000);
    await clean();
    await shot("settings-backup-launching.png");
    await invoke("settings_set", { settings: { ...(await invoke("settings_get")).ok, backupFolder: null } });
  });
}
