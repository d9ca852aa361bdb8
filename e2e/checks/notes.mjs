// The notes view, the writer's link menu and the canvas in the real program (WebKitGTK).
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { roadmapCanvas } from "../../ui/scripts/browser/notes.mjs";

export async function run({ check, expect, until, exec, invoke, wd, session, artifacts, sleep }) {
  const el = async (css) => Object.values(await wd("POST", `/session/${session}/element`, { using: "css selector", value: css }))[0];
  const type = async (css, text) => wd("POST", `/session/${session}/element/${await el(css)}/value`, { text });
  const shot = async (name) => {
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `notes-${name}.png`), Buffer.from(png, "base64"));
  };
  const key = (k, mods = {}) =>
    exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: !!arguments[1].ctrl, bubbles: true, cancelable: true })); return true;`, [k, mods]);
  const count = (css) => exec("return document.querySelectorAll(arguments[0]).length", [css]);
  const click = (css) => exec("const e = document.querySelector(arguments[0]); if (e) e.click(); return !!e;", [css]);
  // Nothing of the notes view may be a stand-in or an error.
  const clean = async () => {
    const found = await exec(`const v = document.querySelector('.notes-view');
      const errors = [...document.querySelectorAll('.w-toast.tone-error')].map((t) => t.textContent);
      return { standIn: !!v && /isn't built yet/.test(v.textContent), errors };`);
    expect(!found.standIn, "the notes view shows a stand-in");
    expect(found.errors.length === 0, `error toasts: ${found.errors.join(" / ")}`);
  };

  const ids = {};
  await check("notes: the fixture notes are made and the notes view opens", async () => {
    const settings = await invoke("settings_get");
    await invoke("settings_set", { settings: { ...settings.ok, onboarded: true } });
    const make = async (title, body, data) => {
      const made = await invoke("item_create", { input: { kind: "note", title, body, data } });
      expect(made.ok && made.ok.id, JSON.stringify(made));
      ids[title] = made.ok.id;
    };
    await make("Packing list", "Things for the [[Trip plan]]: boots, a rain coat and the camera.");
    await make("Trip plan", "# Trip plan\n\nPack from [[Packing list]] and check the [[Budget]] first.\n\n- [x] Book the train\n- [ ] Ask about the ferry\n- [ ] Print the tickets");
    await make("Roadmap", "", { canvas: roadmapCanvas(ids["Packing list"]) });
    await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
    await key("3", { ctrl: true });
    await until("the notes view", () => exec("return !!document.querySelector('.notes-view')"), 5000);
    await clean();
  });

  await check("notes: a note reads with its wiki links, a missing one, task boxes and Mentioned in", async () => {
    await until("the Trip plan row", () => click(`.note-row[data-id="${ids["Trip plan"]}"]`), 5000);
    await until("rendered links", async () => (await count(".note-read a.wikilink")) === 2, 5000);
    const kinds = await exec("return [...document.querySelectorAll('.note-read a.wikilink')].map((a) => a.dataset.kind)");
    expect(JSON.stringify(kinds) === '["note","missing"]', `kinds ${kinds}`);
    expect((await count(".note-read input[data-task]")) === 3, "three task boxes");
    const mentions = await exec("return [...document.querySelectorAll('.mention-title')].map((m) => m.textContent)");
    expect(mentions.includes("Packing list") && mentions.includes("Roadmap"), `mentions ${mentions}`);
    await clean();
    await shot("read");
  });

  await check("notes: the writer offers to create a linked note, and the link is stored", async () => {
    await key("n", { ctrl: true });
    await until("a fresh note", () => exec("return document.activeElement && document.activeElement.classList.contains('note-title-input')"), 5000);
    await type(".note-title-input", "Shopping\uE007");
    await until("the writer", () => exec("return !!document.querySelector('.rich-writer textarea')"), 3000);
    await type(".rich-writer textarea", "Buy things: [[Groc");
    await until("the create row", () => exec("return [...document.querySelectorAll('.slash-menu .menu-row')].some((r) => r.textContent.includes('Create note “Groc”'))"), 4000);
    await clean();
    await shot("link-menu");
    await type(".rich-writer textarea", "\uE007");
    await until("the inserted link", () => exec("return document.querySelector('.rich-writer textarea').value === 'Buy things: [[Groc]]'"), 4000);
    await until("the stored link", async () => {
      const items = (await invoke("items_list")).ok || [];
      const groc = items.find((i) => i.title === "Groc");
      const links = (await invoke("links_list")).ok || [];
      return groc && links.some((l) => l.a === groc.id || l.b === groc.id);
    }, 5000);
  });

  await check("notes: the canvas shows four cards and three wires", async () => {
    await key("3", { ctrl: true });
    await until("the Roadmap row", () => click(`.note-row[data-id="${ids["Roadmap"]}"]`), 5000);
    await until("four cards", async () => (await count(".canvas-card")) === 4, 5000);
    expect((await count(".canvas-wire")) === 3, "three wires");
    await exec("[...document.querySelectorAll('.canvas-toolbar button')].find((b) => b.textContent === 'Fit').click(); return true;");
    await sleep(300);
    await clean();
    await shot("canvas");
  });

  await check("notes: with an empty task item first, ticking buy milk flips buy milk and the row counts the drawn boxes", async () => {
    const body = "- [ ] \n- [ ] buy milk\n- [ ] bread\n\n> - [ ] quoted";
    const made = await invoke("item_create", { input: { kind: "note", title: "Groceries", body } });
    expect(made.ok && made.ok.id, JSON.stringify(made));
    const noteId = made.ok.id;
    await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
    await key("3", { ctrl: true });
    await until("the Groceries row", () => click(`.note-row[data-id="${noteId}"]`), 5000);
    // The view may open on the note read last, Trip plan with its own three boxes: wait for this one.
    await until("Groceries read with three drawn boxes", () => exec(`const items = [...document.querySelectorAll('.note-read li')];
      return items.some((li) => li.textContent.trim() === 'buy milk') && document.querySelectorAll('.note-read input[data-task]').length === 3;`), 10000);
    const row = await exec("const t = document.querySelector(arguments[0]); return t ? t.textContent : null;", [`.note-row[data-id="${noteId}"] .note-row-tasks`]);
    expect(row === "0/3", `the row counts ${row}`);
    expect(await exec("return [...document.querySelectorAll('.note-read li')].some((li) => li.textContent.trim() === '[ ]' && !li.querySelector('input'))"), "the empty item is not drawn as text");
    const ticked = await exec("const box = [...document.querySelectorAll('.note-read li')].find((li) => li.textContent.trim() === 'buy milk').querySelector('input'); box.click(); return true;");
    expect(ticked, "no buy milk box");
    const saved = await until("the saved body", async () => {
      const n = ((await invoke("items_list")).ok || []).find((i) => i.id === noteId);
      return n && n.body !== body ? n.body : null;
    }, 5000);
    expect(saved === body.replace("[ ] buy milk", "[x] buy milk"), `saved ${JSON.stringify(saved)}`);
    await sleep(300);
    await clean();
    await shot("tasks-empty-item");
  });
}
