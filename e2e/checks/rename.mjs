// A rename in the real program while a note that links the renamed one is being typed into: the
// store carries 300 links over in one write, and the writer keeps the typed words with the new link.
export async function run({ check, expect, until, exec, inPage, invoke, wd, session }) {
  const el = async (css) => Object.values(await wd("POST", `/session/${session}/element`, { using: "css selector", value: css }))[0];
  const type = async (css, text) => wd("POST", `/session/${session}/element/${await el(css)}/value`, { text });
  const key = (k, mods = {}) =>
    exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: !!arguments[1].ctrl, bubbles: true, cancelable: true })); return true;`, [k, mods]);

  await check("rename: 300 linking notes follow a rename while one of them is typed into", async () => {
    // The target and the note typed into come last, so both head the list.
    const made = await inPage(`async (ipc) => {
      const ids = [];
      for (let i = 0; i < 299; i += 50) {
        const batch = await Promise.all(Array.from({ length: Math.min(50, 299 - i) }, (_, k) => ipc.invoke("item_create",
          { input: { kind: "note", title: "Linker " + (i + k), body: "Before [[Rename target]] after " + (i + k) } })));
        ids.push(...batch.map((n) => n.id));
      }
      const target = await ipc.invoke("item_create", { input: { kind: "note", title: "Rename target" } });
      const typed = await ipc.invoke("item_create", { input: { kind: "note", title: "Typed linker", body: "Before [[Rename target]] after 7" } });
      ids.push(typed.id);
      return { target: target.id, ids };
    }`);
    expect(made.ok && made.ok.ids.length === 300, JSON.stringify(made).slice(0, 200));
    const { target, ids } = made.ok;
    const typedId = ids[299];
    const row = (id) => exec("const r = document.querySelector(arguments[0]); if (r) r.click(); return !!r;", [`.note-row[data-id="${id}"]`]);
    await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
    await key("3", { ctrl: true });

    // The title typed, and the linking note opened before the title's own pause is over: leaving
    // the note saves the title, and the person types into the other while the rename runs.
    await until("the target", () => row(target), 10000);
    await until("its title", () => exec("return document.querySelector('.note-title-input') && document.querySelector('.note-title-input').value === 'Rename target'"), 5000);
    await exec("const t = document.querySelector('.note-title-input'); t.focus(); t.select(); return true;");
    await type(".note-title-input", "Renamed target");
    await until("the linking note", () => row(typedId), 5000);
    await until("its read view", () => exec("return !!document.querySelector('.note-read a.wikilink')"), 5000);
    // A note just opened takes Ctrl E once its keys are listened to: press again while it reads.
    let pressed = 0;
    await until("the writer", async () => {
      if (await exec("return !!document.querySelector('.rich-writer textarea')")) return true;
      if (Date.now() - pressed > 1000) {
        pressed = Date.now();
        await key("e", { ctrl: true });
      }
      return false;
    }, 5000);
    await exec("const t = document.querySelector('.rich-writer textarea'); t.focus(); t.setSelectionRange(t.value.length, t.value.length); return true;");
    await type(".rich-writer textarea", " TYPED");
    await type(".rich-writer textarea", "-BY-PERSON");

    const want = "Before [[Renamed target]] after 7 TYPED-BY-PERSON";
    const shown = () => exec("return document.querySelector('.rich-writer textarea').value");
    await until("the writer shows the typed words and the new link", async () => (await shown()) === want, 10000)
      .catch(async (error) => {
        const note = ((await invoke("items_list")).ok || []).find((i) => i.id === typedId);
        throw new Error(`${error.message}: it shows ${JSON.stringify(await shown())}, the store holds ${JSON.stringify(note && note.body)}`);
      });
    const stored = await until("the stored body", async () => {
      const list = (await invoke("items_list")).ok || [];
      const note = list.find((i) => i.id === typedId);
      return note && note.body === want ? list : null;
    }, 10000);
    const old = stored.filter((i) => ids.includes(i.id) && !i.body.startsWith("Before [[Renamed target]] after "));
    expect(old.length === 0, `${old.length} notes keep the old link, e.g. ${JSON.stringify(old[0] && old[0].body)}`);
    // Read mode shows the link as found, not missing.
    await key("e", { ctrl: true });
    await until("the new link, found", () => exec(`const a = document.querySelector('.note-read a.wikilink');
      return !!a && a.dataset.kind === 'note' && a.textContent.includes('Renamed target') && document.querySelector('.note-read').textContent.includes('TYPED-BY-PERSON');`), 5000);
    const errors = await exec("return [...document.querySelectorAll('.w-toast.tone-error')].map((t) => t.textContent)");
    expect(errors.length === 0, `error toasts: ${errors.join(" / ")}`);
  });
}
