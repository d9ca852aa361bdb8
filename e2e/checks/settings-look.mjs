// The look panes and Advanced in the real program (WebKitGTK): each shows without a stand-in, in a plain and
// a glass look, and the custom CSS field's Insert works with WebKit's selection.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const PANES = [
  ["appearance", "Appearance"],
  ["glass", "Glass & background"],
  ["home", "Home"],
  ["layout", "Layout & motion"],
  ["advanced", "Advanced"],
];

export async function run({ check, expect, until, exec, invoke, wd, session, artifacts, sleep }) {
  const shot = async (name) => {
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `${name}.png`), Buffer.from(png, "base64"));
  };
  const withLook = async (change) => {
    const now = await invoke("settings_get");
    const appearance = { ...now.ok.appearance, customCss: "", ...change };
    await invoke("settings_set", { settings: { ...now.ok, onboarded: true, appearance } });
    await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
    await exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: ',', ctrlKey: true, bubbles: true, cancelable: true })); return true;`);
    await until("the settings page", () => exec("return !!document.querySelector('.set-page')"), 5000);
  };
  const open = async (id) => {
    // A pointer's click (detail 1): a keyboard's would move focus to the pane title.
    await exec(`document.querySelector('.set-tabs [data-pane="' + arguments[0] + '"]')
      .dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, detail: 1 })); return true;`, [id]);
    await until(`the ${id} pane`, () => exec("return document.querySelector('#set-pane')?.dataset.pane === arguments[0]", [id]), 5000);
    await sleep(500);
    const seen = await exec(`const p = document.querySelector('#set-pane');
      const errors = [...document.querySelectorAll('.w-toast.tone-error')].map((t) => t.textContent);
      return { standIn: /isn't built yet/.test(p.textContent), errors, blocks: p.querySelectorAll('.set-block').length };`);
    expect(!seen.standIn, `${id} shows a stand-in`);
    expect(seen.errors.length === 0, `error toasts: ${seen.errors.join(" / ")}`);
    expect(seen.blocks >= 2, `${id} has ${seen.blocks} blocks`);
  };
  const scrollTo = (block) => exec(`const main = document.querySelector('.app-main');
    if (!arguments[0]) { main.scrollTop = 0; return true; }
    const el = document.getElementById('set-' + arguments[0]);
    main.scrollTop += el.getBoundingClientRect().top - main.getBoundingClientRect().top - 18; return true;`, [block ?? null]);

  await check("settings look: the five look panes show in the real program", async () => {
    await withLook({ mode: "light", surface: "solid", background: { kind: "plain" } });
    for (const [id] of PANES) {
      await open(id);
      await scrollTo(null);
      await sleep(300);
      await shot(`settings-look-${id}`);
    }
    await scrollTo("css");
    await shot("settings-look-advanced-css");
  });

  await check("settings look: Insert puts var(--accent) at WebKit's cursor", async () => {
    const out = await exec(`const area = document.getElementById('set-css-field');
      const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
      set.call(area, 'a { color: ; }');
      area.dispatchEvent(new Event('input', { bubbles: true }));
      area.focus();
      area.setSelectionRange(11, 11);
      document.querySelector('[title="Insert var(--accent)"]').click();
      return new Promise((done) => setTimeout(() => done([area.value, area.selectionStart, document.activeElement === area]), 100));`);
    expect(out[0] === "a { color: var(--accent); }" && out[1] === 24 && out[2], JSON.stringify(out));
    await exec(`const b = [...document.querySelectorAll('#set-css button')].find((x) => x.textContent === 'Clear'); b.click(); return true;`);
  });

  await check("settings look: the glass panes over the aurora in WebKit", async () => {
    await withLook({
      theme: "glasshouse", mode: "dark", surface: "glass",
      glass: { blur: 22, opacity: 0.55, saturation: 1.4, sheen: 0.55, noise: 0.25, tint: 0.08, edge: 0.7 },
      background: { kind: "aurora", intensity: 0.75, speed: 0.35, image: null, veil: 0.35, blur: 0, pack: "linen" },
    });
    await open("glass");
    await scrollTo(null);
    await sleep(600);
    await shot("settings-look-glass-aurora");
    await scrollTo("window");
    await shot("settings-look-glass-window");
    await withLook({ theme: "bistro", mode: "system", surface: "solid", background: { kind: "plain" } });
  });
}
