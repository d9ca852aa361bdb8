// The home page in its layouts and the subscriptions page in the real program (WebKitGTK).
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export async function run({ check, expect, until, exec, invoke, wd, session, artifacts, sleep }) {
  const shot = async (name) => {
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `${name}.png`), Buffer.from(png, "base64"));
  };
  const key = (k) =>
    exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, bubbles: true, cancelable: true })); return true;`, [k]);
  const clean = async (css) => {
    const found = await exec(`const v = document.querySelector(arguments[0]);
      const errors = [...document.querySelectorAll('.w-toast.tone-error')].map((t) => t.textContent);
      return { there: !!v, standIn: !!v && /isn't built yet/.test(v.textContent), snag: !!document.querySelector('.screen-snag'), errors };`, [css]);
    expect(found.there, `${css} is not shown`);
    expect(!found.standIn, `${css} shows a stand-in`);
    expect(!found.snag, `${css} shows the error card`);
    expect(found.errors.length === 0, `error toasts: ${found.errors.join(" / ")}`);
  };
  const setLayout = async (home) => {
    const now = await invoke("settings_get");
    await invoke("settings_set", { settings: { ...now.ok, onboarded: true, appearance: { ...now.ok.appearance, home } } });
    await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
    await key("1");
    await until(`the ${home} layout`, () => exec("return document.querySelector('.today-view')?.dataset.layout === arguments[0]", [home]), 5000);
  };
  const iso = (days) => {
    const d = new Date(); d.setDate(d.getDate() + days);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  };

  await check("today: the service, bento, focus and timeline layouts show without stand-ins", async () => {
    await invoke("item_create", { input: { kind: "project", title: "Harbour", data: { path: "/tmp", status: "active" } } });
    await invoke("item_create", { input: { kind: "subscription", title: "Cloud backup", data: { amount: 6, currency: "USD", cycle: "monthly", anchor: iso(3), status: "active", cancelBy: iso(1) } } });
    await invoke("item_create", { input: { kind: "subscription", title: "Design app", data: { amount: 120, currency: "EUR", cycle: "yearly", anchor: iso(-300), status: "active" } } });
    for (const home of ["service", "bento", "focus", "timeline"]) {
      await setLayout(home);
      await sleep(400);
      await clean(".today-view");
      await shot(`today-${home}`);
    }
    await setLayout("service");
  });

  await check("today: the launcher and board layouts show without stand-ins", async () => {
    await invoke("item_create", { input: { kind: "project", title: "Galley", data: { path: "/tmp/galley-none", status: "paused" } } });
    await invoke("item_create", { input: { kind: "folder", title: "Scratch", data: { path: "/tmp" } } });
    await setLayout("launcher");
    await until("the launcher's tiles", () => exec("return document.querySelectorAll('.ln-tile').length > 8"), 5000);
    await sleep(400);
    await clean(".today-launcher");
    await exec("document.activeElement instanceof HTMLElement && document.activeElement.blur(); return true;");
    await shot("today-launcher");
    // Three letters typed with nothing focused go to the search.
    // Real key presses, so the letters after the first land in the field the first one focused.
    await wd("POST", `/session/${session}/actions`, {
      actions: [{ type: "key", id: "keyboard", actions: [..."har"].flatMap((k) => [{ type: "keyDown", value: k }, { type: "keyUp", value: k }]) }],
    });
    await wd("DELETE", `/session/${session}/actions`).catch(() => {});
    const typed = await until("the search to fill", () => exec(`const f = document.querySelector('.ln-field');
      return f && f.value === 'har' ? { focused: f === document.activeElement, titles: [...document.querySelectorAll('.ln-tile-title')].map((t) => t.textContent) } : null;`), 3000)
      .catch(async (error) => {
        const seen = await exec(`const f = document.querySelector('.ln-field');
          return JSON.stringify({ value: f && f.value, active: document.activeElement && document.activeElement.outerHTML.slice(0, 80),
            overlays: [...document.querySelectorAll('[role="dialog"], [role="menu"], .slash-menu, .look-popover')].map((e) => e.outerHTML.slice(0, 80)) });`);
        throw new Error(`${error.message}: ${seen}`);
      });
    expect(typed.focused, "the search field has no focus");
    expect(typed.titles[0] === "Harbour", `best match: ${typed.titles[0]}`);
    expect(typed.titles[typed.titles.length - 1] === "New note “har”", `last tile: ${typed.titles[typed.titles.length - 1]}`);
    await setLayout("board");
    await until("the board's columns", () => exec("return document.querySelectorAll('.board-column').length === 3"), 5000);
    await sleep(400);
    await clean(".today-board");
    const galley = await exec(`const c = [...document.querySelectorAll('.board-column')].find((s) => s.getAttribute('aria-label') === 'Paused');
      return c ? c.textContent : '';`);
    expect(galley.includes("Galley") && galley.includes("No tickets"), `the paused column: ${galley}`);
    await shot("today-board");
    await setLayout("service");
  });

  await check("subs: the subscriptions page shows its totals, strip and calendar", async () => {
    await key("6");
    await until("the subscriptions view", () => exec("return !!document.querySelector('.subs-view')"), 5000);
    await until("the strip", () => exec("return !!document.querySelector('.subs-strip svg')"), 5000);
    await clean(".subs-view");
    const rows = await exec("return document.querySelectorAll('.subs-row').length");
    expect(rows >= 2, `rows: ${rows}`);
    await shot("subs-page");
  });

  await check("subs: an empty Cancel by shows empty in the editor, not today's date in grey", async () => {
    await until("the Design app row", () => exec(`const r = [...document.querySelectorAll('.subs-row')].find((e) => e.textContent.includes('Design app'));
      if (r) r.click(); return !!r;`), 5000);
    await until("the editor", () => exec("return !!document.querySelector('#subs-cancel-by')"), 5000);
    await sleep(600);
    const field = await exec(`const c = document.querySelector('#subs-cancel-by');
      if (document.activeElement === c) c.blur();
      return { value: c.value, empty: c.hasAttribute('data-empty'), color: getComputedStyle(c).color };`);
    expect(field.value === "" && field.empty && field.color === "rgba(0, 0, 0, 0)", JSON.stringify(field));
    await shot("subs-editor-empty-cancel-by");
    await exec("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })); return true;");
    await until("the editor closed", async () => !(await exec("return !!document.querySelector('#subs-cancel-by')")), 5000);
  });
}
