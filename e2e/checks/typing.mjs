// Typing that is never lost or doubled, in the real program with real key presses: undo and redo
// in two fields, Shift Tab and Escape in the writers, Ctrl Y on the canvas, a quick note cut inside
// an emoji, a right-to-left title, and what was typed just before the app lock engages.
import { execFile } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);
const MASTER = "e2e master password";
const CTRL = "\uE009";
const SHIFT = "\uE008";
const TAB = "\uE004";
const ENTER = "\uE007";
const ESCAPE = "\uE00C";
const RIGHT = "\uE014";

export async function run_({ check, expect, until, sleep, exec, invoke, wd, session, artifacts }) {
  const el = async (css) => Object.values(await wd("POST", `/session/${session}/element`, { using: "css selector", value: css }))[0];
  const type = async (css, text) => wd("POST", `/session/${session}/element/${await el(css)}/value`, { text });
  const value = (css) => exec("const e = document.querySelector(arguments[0]); return e ? e.value : null;", [css]);
  const click = (css, text = "") => exec(`const e = [...document.querySelectorAll(arguments[0])].find((n) => n.textContent.includes(arguments[1]));
    if (e) e.click(); return !!e;`, [css, text]);
  const key = (k, mods = {}) =>
    exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: !!arguments[1].ctrl, bubbles: true, cancelable: true })); return true;`, [k, mods]);
  // Real key presses through the driver: the engine handles them as typed keys.
  const chord = async (...held) => {
    await wd("POST", `/session/${session}/actions`, {
      actions: [{ type: "key", id: "keyboard", actions: [
        ...held.map((k) => ({ type: "keyDown", value: k })),
        ...[...held].reverse().map((k) => ({ type: "keyUp", value: k })),
      ] }],
    });
    await wd("DELETE", `/session/${session}/actions`).catch(() => {});
  };
  const focusEnd = (css) => exec(`const e = document.querySelector(arguments[0]); if (!e) return false;
    e.focus(); e.setSelectionRange(e.value.length, e.value.length); return document.activeElement === e;`, [css]);
  const focused = (css) => exec("return !!document.activeElement && document.activeElement.matches(arguments[0])", [css]);
  const shot = async (name) => {
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `typing-${name}.png`), Buffer.from(png, "base64"));
  };
  const make = async (input) => {
    const made = await invoke("item_create", { input });
    expect(made.ok && made.ok.id, JSON.stringify(made));
    return made.ok.id;
  };
  const stored = async (id) => (await invoke("item_get", { id })).ok;
  const reload = async () => {
    await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000).catch(async (error) => {
      await shot("no-main-shell").catch(() => {});
      throw error;
    });
  };
  const openNote = async (id) => {
    await key("3", { ctrl: true });
    await until("the note's row", () => click(`.note-row[data-id="${id}"]`), 5000);
    await until("the note open", () => exec(`return !!document.querySelector('.note-title-input')`), 5000);
  };
  // A value that must stay put: read again after a moment.
  const stays = async (what, css, want) => {
    await sleep(400);
    const got = await value(css);
    expect(got === want, `${what}: the field holds ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
  };
  const TITLE = ".note-title-input";
  const WRITER = ".note-sheet .rich-writer textarea";

  await check("typing: Ctrl Z in one field after typing in another undoes only that field, and a redo never doubles text", async () => {
    const settings = await invoke("settings_get");
    await invoke("settings_set", { settings: { ...settings.ok, onboarded: true } });
    const id = await make({ kind: "note", title: "Two fields", body: "First line AA" });
    await reload();
    await openNote(id);
    await until("the writer", async () => {
      if (await exec("return !!document.querySelector(arguments[0])", [WRITER])) return true;
      await click(".note-toolbar button", "Write");
      return false;
    }, 5000);
    expect(await focusEnd(TITLE), "the title did not take the focus");
    await type(TITLE, " TT");
    expect(await focusEnd(WRITER), "the writer did not take the focus");
    await type(WRITER, " BB");
    await until("both typed", async () => (await value(TITLE)) === "Two fields TT" && (await value(WRITER)) === "First line AA BB", 3000);

    expect(await focusEnd(TITLE), "the title did not take the focus again");
    await chord(CTRL, "z");
    await until("the title's own typing undone", async () => (await value(TITLE)) === "Two fields", 3000)
      .catch(async () => { throw new Error(`after Ctrl Z the title holds ${JSON.stringify(await value(TITLE))}`); });
    expect((await value(WRITER)) === "First line AA BB", `Ctrl Z in the title changed the writer: ${JSON.stringify(await value(WRITER))}`);

    expect(await focusEnd(WRITER), "the writer did not take the focus again");
    await chord(CTRL, SHIFT, "z");
    await stays("Ctrl Shift Z in the writer", WRITER, "First line AA BB");
    await chord(CTRL, "y");
    await stays("Ctrl Y in the writer", WRITER, "First line AA BB");
    await chord(CTRL, "z");
    await until("the writer's own typing undone", async () => (await value(WRITER)) === "First line AA", 3000);
    await chord(CTRL, "y");
    await until("the writer's typing redone", async () => (await value(WRITER)) === "First line AA BB", 3000);
    expect(await focusEnd(TITLE), "the title did not take the focus a third time");
    await chord(CTRL, "y");
    await until("the title's typing redone", async () => (await value(TITLE)) === "Two fields TT", 3000);

    await until("the note stored as typed", async () => {
      const note = await stored(id);
      return note && note.body === "First line AA BB" && note.title === "Two fields TT";
    }, 5000).catch(async () => {
      const note = await stored(id);
      throw new Error(`stored ${JSON.stringify(note && { title: note.title, body: note.body })}`);
    });
    await shot("two-fields");
  });

  await check("typing: Shift Tab in the note writer and a canvas card's writer inserts nothing, and Escape hands the keyboard back", async () => {
    const id = await make({ kind: "note", title: "Keyboard way out", body: "Body" });
    await reload();
    await openNote(id);
    await until("the writer", async () => {
      if (await exec("return !!document.querySelector(arguments[0])", [WRITER])) return true;
      await click(".note-toolbar button", "Write");
      return false;
    }, 5000);
    expect(await focusEnd(WRITER), "the writer did not take the focus");
    await chord(SHIFT, TAB);
    await stays("Shift Tab in the writer", WRITER, "Body");
    expect(!(await focused(WRITER)), "Shift Tab left the focus in the writer");
    expect(await focusEnd(WRITER), "the writer did not take the focus again");
    await chord(TAB);
    await until("Tab writes two spaces", async () => (await value(WRITER)) === "Body  ", 3000);
    await chord(ESCAPE);
    await until("Escape focuses the title", () => focused(TITLE), 3000);

    // A canvas card's writer: Escape goes to the card's title.
    await until("the Canvas mode", () => click(".note-toolbar button", "Canvas"), 3000);
    await until("the canvas", () => exec("return !!document.querySelector('.canvas-toolbar')"), 5000);
    await until("a card added", async () => {
      if (await exec("return !!document.querySelector('.canvas-card')")) return true;
      await click(".canvas-toolbar button", "Note");
      return false;
    }, 5000);
    await until("the card's writer", async () => {
      if (await exec("return !!document.querySelector('.canvas-card .rich-writer textarea')")) return true;
      await click(".canvas-card .card-tool", "Edit card");
      return false;
    }, 5000);
    const CARD = ".canvas-card .rich-writer textarea";
    const before = await value(CARD);
    expect(await focusEnd(CARD), "the card's writer did not take the focus");
    await chord(SHIFT, TAB);
    await stays("Shift Tab in the card's writer", CARD, before);
    expect(await focusEnd(CARD), "the card's writer did not take the focus again");
    await chord(ESCAPE);
    await until("Escape focuses the card's title", () => focused(".canvas-card .card-title-input"), 3000);
    await shot("shift-tab");
  });

  await check("typing: Ctrl Y redoes on the canvas board", async () => {
    const canvas = { version: 1, nodes: [{ id: "c1", kind: "text", title: "Card one", text: "", x: 0, y: 0, width: 280 }], edges: [] };
    const id = await make({ kind: "note", title: "Board redo", body: "", data: { canvas } });
    await reload();
    await openNote(id);
    await until("the card", () => exec("return !!document.querySelector('.canvas-card .card-handle')"), 5000);
    const left = () => exec("return document.querySelector('.canvas-card').style.left");
    const start = await left();
    expect(await exec("const h = document.querySelector('.canvas-card .card-handle'); h.focus(); return document.activeElement === h;"), "the handle did not take the focus");
    await chord(RIGHT);
    await until("the card moved", async () => (await left()) !== start, 3000);
    const moved = await left();
    await chord(CTRL, "z");
    await until("Ctrl Z put it back", async () => (await left()) === start, 3000);
    await chord(CTRL, "y");
    await until("Ctrl Y moved it again", async () => (await left()) === moved, 3000)
      .catch(async () => { throw new Error(`after Ctrl Y the card is at ${await left()}, not ${moved}`); });
    await until("the redone canvas stored", async () => {
      const note = await stored(id);
      const card = note && note.data && note.data.canvas && note.data.canvas.nodes[0];
      return card && `${card.x}px` === moved;
    }, 5000);
  });

  await check("typing: a quick note whose title cut falls inside an emoji is filed", async () => {
    await reload();
    await key("1", { ctrl: true });
    const BOX = "input[aria-label='Quick note']";
    await until("the quick note box", () => exec("return !!document.querySelector(arguments[0])", [BOX]), 8000);
    const text = `${"a".repeat(71)}😀 and the rest of a long thought that runs on`;
    // The long text goes in as the page would take a paste; the filing is a real Enter.
    await exec(`const box = document.querySelector(arguments[0]);
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(box, arguments[1]);
      box.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertFromPaste" }));
      box.focus(); return true;`, [BOX, text]);
    await until("the text in the box", async () => (await value(BOX)) === text, 3000);
    await chord(ENTER);
    const note = await until("the note filed", async () => {
      const items = (await invoke("items_list")).ok || [];
      return items.find((i) => i.kind === "note" && i.body === text);
    }, 5000).catch(async () => {
      const toasts = await exec("return [...document.querySelectorAll('.w-toast')].map((t) => t.textContent).join(' | ')");
      throw new Error(`no note filed; toasts: ${toasts}`);
    });
    expect(note.title === `${"a".repeat(71)}😀…`, `the title is ${JSON.stringify(note.title)}`);
  });

  await check("typing: a Hebrew title's field and row run right to left", async () => {
    const id = await make({ kind: "note", title: "שלום עולם ותודה רבה", body: "טקסט" });
    await reload();
    await openNote(id);
    await until("the Hebrew title", async () => (await value(TITLE)) === "שלום עולם ותודה רבה", 5000);
    const dirs = await exec(`const d = (e) => e ? getComputedStyle(e).direction : null;
      return [d(document.querySelector(arguments[0])), d(document.querySelector(arguments[1])), d(document.querySelector('.f-crumb-here'))];`,
    [TITLE, `.note-row[data-id="${id}"] .note-row-title`]);
    expect(dirs[0] === "rtl" && dirs[1] === "rtl", `directions: field ${dirs[0]}, row ${dirs[1]}, breadcrumb ${dirs[2]}`);
    await shot("hebrew");
  });

  await check("typing: a login being written and a note typed 300 ms before the app lock are both there after unlocking", async () => {
    const activeName = async () => (await run("xdotool", ["getactivewindow", "getwindowname"]).catch(() => ({ stdout: "" }))).stdout.trim();
    const visible = async () => {
      const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", "^Vesk$"]).catch(() => ({ stdout: "" }));
      return stdout.trim().length > 0;
    };
    const focusMain = async () => {
      await until("main focused", async () => {
        if ((await activeName()) === "Vesk") return true;
        const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", "^Vesk$"]).catch(() => ({ stdout: "" }));
        const win = stdout.trim().split("\n")[0];
        if (win) {
          await run("xdotool", ["windowactivate", "--sync", win], { timeout: 3000 }).catch(() => {});
          await run("xdotool", ["windowfocus", "--sync", win], { timeout: 3000 }).catch(() => {});
        }
        return false;
      }, 15000).catch(async (error) => {
        throw new Error(`${error.message} (the active window is ${JSON.stringify(await activeName())})`);
      });
    };
    // The main shortcut hides a focused main window (locking it, with lock on hide) and shows it again.
    const hideAndShow = async () => {
      await run("xdotool", ["key", "--clearmodifiers", "ctrl+alt+m"]);
      await until("main hidden by the shortcut", async () => !(await visible()), 10000);
      await until("the lock", async () => (await invoke("security_status")).ok.locked === true, 5000);
      // A loaded machine may drop a synthetic press now and then: press again while main stays hidden.
      await until("main shown by the shortcut", async () => {
        if (await visible()) return true;
        await run("xdotool", ["key", "--clearmodifiers", "ctrl+alt+m"]);
        return until("main shown", visible, 4000).catch(() => false);
      }, 16000);
    };
    const unlockApp = async () => {
      const FIELD = "input[aria-label='Master password']";
      await until("the lock screen", () => exec("return !!document.querySelector(arguments[0])", [FIELD]), 8000);
      await type(FIELD, MASTER + ENTER);
      await until("unlocked", async () => (await invoke("security_status")).ok.locked === false, 20000);
      await until("the app again", () => exec("return !!document.querySelector('#main')"), 8000);
    };

    const settings = await invoke("settings_get");
    await invoke("settings_set", { settings: { ...settings.ok, onboarded: true } });
    let status = (await invoke("vault_status")).ok;
    if (!status.initialized) status = (await invoke("vault_setup", { password: MASTER })).ok;
    const before = (await invoke("security_status")).ok;
    const on = await invoke("security_configure", { config: { ...before.config, enabled: true, lockOnHide: true }, password: MASTER });
    expect(on.ok && on.ok.config.enabled, JSON.stringify(on));
    try {
      // The login: typed into a new login's editor, then the app locks.
      if (!(await invoke("vault_status")).ok.unlocked) await invoke("vault_unlock", { password: MASTER });
      await reload();
      await key("5", { ctrl: true });
      await until("the lockbox list", () => exec("return !!document.querySelector('.vault-split')"), 8000);
      await until("the New button", () => click(".vault-split button", "New"), 5000);
      await until("the editor", () => exec("return !!document.querySelector('.vault-dialog input')"), 5000);
      await exec("document.querySelector('.vault-dialog input').setAttribute('data-e2e', 'name'); return true;");
      await type(".vault-dialog input[data-e2e=name]", "Harbour draft");
      await focusMain();
      await hideAndShow();
      expect(!(await exec("return document.body.innerText.includes('Harbour draft') || !!document.querySelector('.vault-dialog')")),
        "the draft shows behind the lock");
      await unlockApp();
      // The lockbox may have locked with the app: open it through its own screen.
      await until("the draft back in its editor", async () => {
        const FIELD = ".route-view input[type=password]";
        if (!(await exec("return !!document.querySelector('.vault-split')")) && (await exec("return !!document.querySelector(arguments[0])", [FIELD]))) {
          if (!(await value(FIELD))) await type(FIELD, MASTER + ENTER);
          return false;
        }
        return (await exec("const i = document.querySelector('.vault-dialog input'); return i ? i.value : null")) === "Harbour draft";
      }, 20000).catch(async () => {
        throw new Error(`the editor holds ${JSON.stringify(await exec("const i = document.querySelector('.vault-dialog input'); return i ? i.value : 'no editor'"))}`);
      });
      await shot("login-draft");
      await until("Cancel", () => click(".vault-dialog button", "Cancel"), 3000);

      // The note: the last words go in 300 ms before the lock, well inside the 600 ms save pause.
      const id = await make({ kind: "note", title: "Before the lock", body: "Early words" });
      // Leaving the page counts as hiding it, which locks with lock on hide.
      await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
      await until("the page again", () => exec("return !!document.querySelector('#main, input[aria-label=\"Master password\"]')"), 10000);
      if ((await invoke("security_status")).ok.locked) await unlockApp();
      await openNote(id);
      await until("the writer", async () => {
        if (await exec("return !!document.querySelector(arguments[0])", [WRITER])) return true;
        await click(".note-toolbar button", "Write");
        return false;
      }, 5000);
      await focusMain();
      expect(await focusEnd(WRITER), "the writer did not take the focus");
      await type(WRITER, " and the last ones");
      await sleep(300);
      await hideAndShow();
      await unlockApp();
      await until("the last words stored", async () => (await stored(id)).body === "Early words and the last ones", 8000)
        .catch(async () => { throw new Error(`stored ${JSON.stringify((await stored(id)).body)}`); });
      await shot("note-before-lock");
    } finally {
      const now = (await invoke("security_status")).ok;
      if (now.locked) await invoke("app_unlock", { password: MASTER });
      await invoke("security_configure", { config: { ...before.config }, password: MASTER });
    }
  });
}

export { run_ as run };
