// The settings page in the real program (WebKitGTK): every pane by its route tab, and the finder.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const PANES = [
  ["appearance", "Appearance"], ["glass", "Glass & background"], ["home", "Home"], ["layout", "Layout & motion"],
  ["launching", "Launching"], ["lockbox", "Lockbox"], ["security", "Security & privacy"], ["everyday", "Everyday"],
  ["data", "Data"], ["advanced", "Advanced"], ["about", "About"], ["backup", "Backup"],
];
// Panes that must show no stand-in.
const BUILT = PANES.map(([id]) => id);

export async function run({ check, expect, until, exec, invoke, wd, session, artifacts, sleep }) {
  const shot = async (name) => {
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `${name}.png`), Buffer.from(png, "base64"));
  };
  const state = () => exec(`const v = document.querySelector('section.route-view[data-view="settings"]');
    const pane = document.getElementById('set-pane');
    const title = pane && document.getElementById(pane.getAttribute('aria-labelledby'));
    return {
      there: !!v, tab: v ? v.dataset.tab : null, shown: pane ? pane.dataset.pane : null,
      title: title ? title.textContent : null,
      standIn: !!v && /isn't built yet/.test(v.textContent),
      snag: !!document.querySelector('.screen-snag'),
      errors: [...document.querySelectorAll('.w-toast.tone-error')].map((t) => t.textContent),
    };`);

  await check("settings: every pane opens by its route tab with its title, no stand-in and no error", async () => {
    const now = await invoke("settings_get");
    await invoke("settings_set", { settings: { ...now.ok, onboarded: true } });
    await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
    await exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: ',', ctrlKey: true, bubbles: true, cancelable: true })); return true;`);
    await until("the settings page", () => exec("return !!document.querySelector('.set-page')"), 5000);
    for (const [id, title] of PANES) {
      // A mouse click (detail 1): focus stays where it was, as it does for a pointer.
      await exec(`document.querySelector('.set-tabs [data-pane="' + arguments[0] + '"]')
        .dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, detail: 1 })); return true;`, [id]);
      const seen = await until(`the ${id} pane`, async () => {
        const s = await state();
        return s.tab === id && s.shown === id ? s : null;
      }, 5000);
      expect(seen.title === title, `${id} shows the title ${JSON.stringify(seen.title)}`);
      expect(!seen.snag, `${id} shows an error card`);
      expect(seen.errors.length === 0, `${id}: error toasts: ${seen.errors.join(" / ")}`);
      if (BUILT.includes(id)) expect(!seen.standIn, `${id} shows a stand-in`);
      await sleep(350);
      await shot(`settings-${id}`);
      if (id === "about") {
        await exec("const m = document.querySelector('.app-main'); m.scrollTop = m.scrollHeight; return true;");
        await sleep(200);
        await shot("settings-about-computer");
        await exec("document.querySelector('.app-main').scrollTop = 0; return true;");
      }
    }
  });

  await check("settings: the Launching pane's fields have a border and the pane's field type", async () => {
    await exec(`document.querySelector('.set-tabs [data-pane="launching"]')
      .dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, detail: 1 })); return true;`);
    await until("the launching pane", async () => (await state()).shown === "launching", 5000);
    const looks = await exec(`return [...document.querySelectorAll('#set-pane input[type=text]')].map((el) => {
      const s = getComputedStyle(el);
      return { border: s.borderTopStyle === 'none' ? 0 : parseFloat(s.borderTopWidth), size: s.fontSize, mono: /mono/i.test(s.fontFamily) };
    });`);
    expect(looks.length === 5, `five text fields, saw ${looks.length}`);
    for (const look of looks) {
      expect(look.border >= 1, `a field without a border: ${JSON.stringify(look)}`);
      expect(look.size === "12.5px" && look.mono, `a field not in the pane's type: ${JSON.stringify(look)}`);
    }
    await sleep(300);
    await shot("settings-launching-fields");
  });

  // This build has no update feed: a manual check finds nothing newer, and says so without an error.
  await check("settings: Check for updates in a build without a feed says it is the latest", async () => {
    await exec(`document.querySelector('.set-tabs [data-pane="about"]')
      .dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, detail: 1 })); return true;`);
    await until("the about pane", async () => (await state()).shown === "about", 5000);
    const clicked = await exec(`const b = [...document.querySelectorAll('#set-pane button')]
      .find((x) => x.textContent === 'Check for updates');
      if (!b || b.disabled) return false; b.click(); return true;`);
    expect(clicked, "no enabled Check for updates button");
    const toasts = await until("the check's toast", async () => {
      const texts = await exec("return [...document.querySelectorAll('.w-toast')].map((t) => t.textContent)");
      return texts.some((t) => /latest Vesk|Couldn't check/.test(t)) ? texts : null;
    }, 10000);
    expect(toasts.some((t) => t.includes("You're on the latest Vesk.")), `toasts: ${toasts.join(" / ")}`);
    expect((await state()).errors.length === 0, `error toasts: ${(await state()).errors.join(" / ")}`);
    await sleep(200);
    await shot("settings-about-update-check");
  });

  await check("settings: the finder lists matches and opens one at its block", async () => {
    const typed = await exec(`const box = document.querySelector('.set-finder-input');
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      box.focus(); set.call(box, 'back'); box.dispatchEvent(new Event('input', { bubbles: true })); return true;`);
    expect(typed, "no finder box");
    const count = await until("the results", () => exec("return document.querySelectorAll('.set-finder-result').length"), 5000);
    expect(count === 8, `${count} results for "back"`);
    const live = await exec("return document.querySelector('.set-finder-count').textContent");
    expect(live === "8 settings found", `the live region reads ${JSON.stringify(live)}`);
    await sleep(250);
    await shot("settings-finder");
    // "Back up" lives in the data pane's data block.
    await exec("[...document.querySelectorAll('.set-finder-result')].find((b) => b.textContent.startsWith('Back up')).click(); return true;");
    await until("the data pane", async () => (await state()).shown === "data", 5000);
    await until("the found block", () => exec("return !!document.querySelector('#set-data.is-found')"), 2000);
    await sleep(2100);
    expect(!(await exec("return !!document.querySelector('#set-data.is-found')")), "the block is still marked after 2 s");
    expect((await state()).errors.length === 0, "error toasts after the finder");
  });

  await check("settings: a block found low in a pane scrolls the main area only; the top bar stays at the top", async () => {
    const typed = await exec(`const box = document.querySelector('.set-finder-input');
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      box.focus(); set.call(box, 'window buttons'); box.dispatchEvent(new Event('input', { bubbles: true }));
      box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true })); return true;`);
    expect(typed, "no finder box");
    await until("the glass pane", async () => (await state()).shown === "glass", 5000);
    await until("the found block", () => exec("return !!document.querySelector('#set-window.is-found')"), 3000);
    await sleep(400);
    const at = await exec(`return {
      tall: document.scrollingElement.scrollHeight - window.innerHeight,
      scrolled: document.scrollingElement.scrollTop,
      bar: Math.round(document.querySelector('.app-top').getBoundingClientRect().top),
      main: document.querySelector('.app-main').scrollTop,
    };`);
    await shot("settings-found-low");
    expect(at.tall <= 0 && at.scrolled === 0 && at.bar === 0 && at.main > 0, `after the finder: ${JSON.stringify(at)}`);
  });
}
