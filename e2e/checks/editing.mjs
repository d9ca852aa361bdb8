// Editing that keeps what people type, in the real program: undo and redo in text fields, one
// sticky note typed into in two windows, a rename that keeps the links, one save for two Ctrl S.
import { mkdirSync, watch, writeFileSync } from "node:fs";
import { join } from "node:path";

const MASTER = "e2e master password";
const CTRL = "\uE009";
const SHIFT = "\uE008";
const ENTER = "\uE007";

export async function run({ check, expect, until, sleep, exec, invoke, wd, session, artifacts, root }) {
  const el = async (css) => Object.values(await wd("POST", `/session/${session}/element`, { using: "css selector", value: css }))[0];
  const type = async (css, text) => wd("POST", `/session/${session}/element/${await el(css)}/value`, { text });
  const value = (css) => exec("const e = document.querySelector(arguments[0]); return e ? e.value : null;", [css]);
  const click = (css, text = "") => exec(`const e = [...document.querySelectorAll(arguments[0])].find((n) => n.textContent.includes(arguments[1]));
    if (e) e.click(); return !!e;`, [css, text]);
  const count = (css) => exec("return document.querySelectorAll(arguments[0]).length", [css]);
  const key = (k, mods = {}) =>
    exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: !!arguments[1].ctrl, bubbles: true, cancelable: true })); return true;`, [k, mods]);
  // A chord of real key presses through the driver: the engine handles them as typed keys.
  const chord = async (...held) => {
    const last = held[held.length - 1];
    await wd("POST", `/session/${session}/actions`, {
      actions: [{ type: "key", id: "keyboard", actions: [
        ...held.map((k) => ({ type: "keyDown", value: k })),
        ...[...held].reverse().map((k) => ({ type: "keyUp", value: k })),
      ] }],
    });
    await wd("DELETE", `/session/${session}/actions`).catch(() => {});
    return last;
  };
  const focusEnd = (css) => exec(`const e = document.querySelector(arguments[0]); if (!e) return false;
    e.focus(); e.setSelectionRange(e.value.length, e.value.length); return document.activeElement === e;`, [css]);
  const shot = async (name) => {
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `editing-${name}.png`), Buffer.from(png, "base64"));
  };
  const make = async (input) => {
    const made = await invoke("item_create", { input });
    expect(made.ok && made.ok.id, JSON.stringify(made));
    return made.ok.id;
  };
  const stored = async (id) => (await invoke("item_get", { id })).ok;
  const reload = async () => {
    await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
  };
  const openNote = async (id) => {
    await key("3", { ctrl: true });
    await until("the note's row", () => click(`.note-row[data-id="${id}"]`), 5000);
    await until("the note open", () => exec(`return !!document.querySelector('.note-title-input')`), 5000);
  };
  // Undo takes the typing back and redo puts it again, with both redo keys; `stable` is the text before.
  const undoRedo = async (what, css, stable, typed) => {
    expect(await focusEnd(css), `${what}: the field did not take the focus`);
    await type(css, typed);
    await until(`${what}: the typed text`, async () => (await value(css)) === stable + typed, 3000);
    await sleep(1000);
    await chord(CTRL, "z");
    const undone = await until(`${what}: Ctrl Z`, async () => {
      const v = await value(css);
      return v !== stable + typed ? { v } : null;
    }, 3000).catch(async () => ({ v: await value(css) }));
    expect(undone.v === stable, `${what}: after Ctrl Z the field holds ${JSON.stringify(undone.v)}`);
    await chord(CTRL, SHIFT, "z");
    await until(`${what}: Ctrl Shift Z`, async () => (await value(css)) === stable + typed, 3000);
    await chord(CTRL, "z");
    await until(`${what}: Ctrl Z again`, async () => (await value(css)) === stable, 3000);
    await chord(CTRL, "y");
    await until(`${what}: Ctrl Y`, async () => (await value(css)) === stable + typed, 3000);
  };

  await check("editing: Ctrl Z and redo work in a note's body and title, and the note saves what they leave", async () => {
    const settings = await invoke("settings_get");
    await invoke("settings_set", { settings: { ...settings.ok, onboarded: true } });
    const id = await make({ kind: "note", title: "Undo target", body: "" });
    await reload();
    await openNote(id);
    await until("the writer", () => exec("return !!document.querySelector('.rich-writer textarea')"), 3000);
    await undoRedo("the body", ".rich-writer textarea", "", "plain words here");
    await undoRedo("the title", ".note-title-input", "Undo target", " again");
    await until("the note saved as the fields show it", async () => {
      const note = await stored(id);
      return note && note.body === "plain words here" && note.title === "Undo target again";
    }, 4000);
    await shot("undo-note");
  });

  await check("editing: Ctrl Z and Ctrl Y work in a lockbox editor field", async () => {
    let status = (await invoke("vault_status")).ok;
    if (!status.initialized) status = (await invoke("vault_setup", { password: MASTER })).ok;
    else if (!status.unlocked) status = (await invoke("vault_unlock", { password: MASTER })).ok;
    expect(status && status.unlocked, `lockbox ${JSON.stringify(status)}`);
    await reload();
    await key("5", { ctrl: true });
    await until("the lockbox list", () => exec("return !!document.querySelector('.vault-split')"), 8000);
    await until("the New button", () => click(".vault-split button", "New"), 5000);
    await until("the editor", () => exec("return !!document.querySelector('.vault-dialog input')"), 5000);
    await exec("document.querySelector('.vault-dialog input').setAttribute('data-e2e', 'name'); return true;");
    await undoRedo("the lockbox name", ".vault-dialog input[data-e2e=name]", "", "Harbour login");
    await shot("undo-lockbox");
    await until("Cancel", () => click(".vault-dialog button", "Cancel"), 3000);
  });

  await check("editing: a sticky note typed into in its window and on the board keeps both words", async () => {
    const id = await make({ kind: "sticky", title: "Two windows", body: "Plan", data: { color: "sky", collapsed: false, onTop: true } });
    await reload();
    await key("g");
    await key("s");
    const board = `.sticky-card[data-id="${id}"] .sticky-body`;
    await until("the card on the board", () => exec("return !!document.querySelector(arguments[0])", [board]), 8000);
    const main = await wd("GET", `/session/${session}/window`);
    expect((await invoke("sticky_open", { id })).ok === null, "sticky_open");
    const toSticky = () => until(`the window sticky-${id}`, async () => {
      for (const handle of await wd("GET", `/session/${session}/window/handles`)) {
        if (handle === main) continue;
        await wd("POST", `/session/${session}/window`, { handle });
        if ((await exec("return window.__VESK_IPC__ ? window.__VESK_IPC__.label : ''").catch(() => "")) === `sticky-${id}`) return true;
      }
      await wd("POST", `/session/${session}/window`, { handle: main });
      return false;
    }, 10000);
    const toMain = () => wd("POST", `/session/${session}/window`, { handle: main }).catch(() => {});
    try {
      // The board's field has the focus, not typed into, while the window is typed into.
      expect(await focusEnd(board), "the board's body did not take the focus");
      await toSticky();
      await until("the note in its window", () => exec("return !!document.querySelector('.sticky-window .sticky-body')"), 8000);
      await type(".sticky-window .sticky-body", " W4");
      await until("W4 saved", async () => (await stored(id)).body === "Plan W4", 4000);
      await toMain();
      await until("the board's focused field shows W4", async () => (await value(board)) === "Plan W4", 4000)
        .catch(async () => { throw new Error(`the board shows ${JSON.stringify(await value(board))}`); });
      await type(board, " M4");
      const both = await until("both words saved", async () => {
        const body = (await stored(id)).body;
        return body.includes("W4") && body.includes("M4") ? body : null;
      }, 4000).catch(async () => { throw new Error(`stored ${JSON.stringify((await stored(id)).body)}`); });
      await toSticky();
      await until("the window shows both words", async () => (await value(".sticky-window .sticky-body")) === both, 4000);
    } finally {
      await toMain();
      await invoke("sticky_close", { id });
    }
    await shot("sticky-two-windows");
  });

  await check("editing: renaming a note rewrites the links to it and Mentioned in keeps its count", async () => {
    const beta = await make({ kind: "note", title: "Beta", body: "The second note." });
    const alpha = await make({ kind: "note", title: "Alpha", body: "Next: [[Beta]] and [[Beta|the other one]]." });
    await reload();
    await openNote(beta);
    await until("one mention", async () => (await count(".mentioned-in .mention-row")) === 1, 5000);
    expect(await focusEnd(".note-title-input"), "the title did not take the focus");
    await type(".note-title-input", ` renamed${ENTER}`);
    const want = "Next: [[Beta renamed]] and [[Beta renamed|the other one]].";
    await until("the links rewritten", async () => (await stored(alpha)).body === want, 5000)
      .catch(async () => { throw new Error(`Alpha holds ${JSON.stringify((await stored(alpha)).body)}`); });
    expect((await stored(beta)).title === "Beta renamed", "the title was not saved");
    await until("still one mention", async () => (await count(".mentioned-in .mention-row")) === 1, 3000)
      .catch(async () => { throw new Error(`${await count(".mentioned-in .mention-row")} mentions`); });
    await until("Alpha's row", () => click(`.note-row[data-id="${alpha}"]`), 5000);
    await until("Alpha's links found", async () => {
      const kinds = await exec("return [...document.querySelectorAll('.note-read a.wikilink')].map((a) => a.dataset.kind).join()");
      return kinds === "note,note";
    }, 5000);
    await shot("rename");
  });

  await check("editing: Ctrl S pressed twice quickly in the agent-file drawer saves once", async () => {
    const folder = join(root, "home/.claude/skills/harbour-saves");
    mkdirSync(folder, { recursive: true });
    const file = join(folder, "SKILL.md");
    writeFileSync(file, "---\nname: harbour-saves\ndescription: Saved once by the end-to-end run.\n---\n\nKeep the log short.\n");
    await reload();
    await key("g");
    await key("k");
    await until("the skill's row", () => click(".skills-view .s-row-open", "harbour-saves"), 8000);
    await until("the drawer", () => exec("return !!document.querySelector('.file-drawer')"), 5000);
    await until("the Write mode", () => click(".file-drawer button", "Write"), 3000);
    await until("the writer", () => exec("return !!document.querySelector('.file-drawer textarea')"), 3000);
    expect(await focusEnd(".file-drawer textarea"), "the writer did not take the focus");
    await type(".file-drawer textarea", "Name the harbour.\n");
    const writes = [];
    const watcher = watch(folder, (_event, name) => {
      if (name === "SKILL.md") writes.push(Date.now());
    });
    try {
      // The second press comes as soon as the first save is done, as a quick double press finds it.
      await chord(CTRL, "s");
      await until("the save", () => exec("return [...document.querySelectorAll('.w-toast')].some((t) => t.textContent.includes('Saved '))"), 5000);
      await chord(CTRL, "s");
      await sleep(1000);
    } finally {
      watcher.close();
    }
    const toasts = await exec("return [...document.querySelectorAll('.w-toast')].filter((t) => t.textContent.includes('Saved ')).length");
    // One write (a replace through a temporary file) may show as two events at once.
    const bursts = writes.filter((t, i) => i === 0 || t - writes[i - 1] > 20).length;
    expect(toasts === 1 && bursts === 1, `${toasts} Saved toasts, ${bursts} writes (${writes.map((t) => t - writes[0]).join(", ")} ms)`);
    await shot("one-save");
    await exec("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })); return true;");
  });
}
