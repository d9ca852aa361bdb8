// The bridge answers only the page's own injected script. Large replies: the bridge answers with
// a one-time token and the page reads the text from our scheme; a second read, a wrong token and
// another origin get nothing.
export async function run({ check, expect, until, exec, inPage, invoke, navigate }) {
  await check("a frame's message to the handler, or one without the page's key, gets no answer", async () => {
    const got = await inPage(`async (ipc) => {
      // A srcdoc frame under our policy fires no load event: wait for its handler instead.
      const load = async (set) => {
        const frame = document.createElement('iframe');
        frame.style.display = 'none';
        set(frame);
        document.body.appendChild(frame);
        for (let i = 0; i < 100; i++) {
          const w = frame.contentWindow;
          if (w && w.document.readyState === 'complete' && w.webkit && w.webkit.messageHandlers.vesk) return frame;
          await new Promise((r) => setTimeout(r, 50));
        }
        throw 'the frame never loaded: ' + frame.outerHTML.slice(0, 60);
      };
      const frames = [await load((f) => { f.srcdoc = '<p>a frame</p>'; }),
                      await load((f) => { f.src = 'vesk://app/index.html'; })];
      const ask = (handler, message) => Promise.race([
        handler.postMessage(message).then((answer) => answer === undefined ? 'no answer' : String(answer).slice(0, 80),
                                          (error) => 'rejected ' + error),
        new Promise((resolve) => setTimeout(() => resolve('no answer'), 2000)),
      ]);
      const message = { kind: 'invoke', name: 'settings_get', args: '{}' };
      const answers = {};
      for (const [i, frame] of frames.entries()) {
        answers['frame ' + i] = await ask(frame.contentWindow.webkit.messageHandlers.vesk, message);
        answers['frame ' + i + ' bridge'] = typeof frame.contentWindow.__VESK_IPC__;
        frame.remove();
      }
      answers.keyless = await ask(window.webkit.messageHandlers.vesk, message);
      answers['wrong key'] = await ask(window.webkit.messageHandlers.vesk, { ...message, key: '0'.repeat(32) });
      const own = await ipc.invoke('settings_get');
      answers.own = own && typeof own === 'object' ? 'settings' : String(own);
      return answers;
    }`);
    const want = { "frame 0": "no answer", "frame 0 bridge": "undefined", "frame 1": "no answer",
      "frame 1 bridge": "undefined", keyless: "no answer", "wrong key": "no answer", own: "settings" };
    expect(got.ok && Object.entries(want).every(([k, v]) => got.ok[k] === v), JSON.stringify(got));
  });

  let ids = [];
  await check("a reply over 1 MiB arrives whole through one fetch of our scheme", async () => {
    // Made and compared in the page, so only a small answer crosses the driver. Non-ASCII on
    // purpose: the fetched text is read as UTF-8.
    const got = await inPage(`async (ipc) => {
      const ids = [];
      for (let i = 0; i < 12; i++) {
        const body = ("Grüße ✓ " + i + " ").repeat(10_000);
        ids.push((await ipc.invoke('item_create', { input: { kind: 'note', title: 'Large reply ' + i, body } })).id);
      }
      const list = await ipc.invoke('items_list');
      const whole = ids.every((id, i) => {
        const it = list.find((x) => x.id === id);
        return it && it.body === ("Grüße ✓ " + i + " ").repeat(10_000);
      });
      return { ids, whole, bytes: JSON.stringify(list).length };
    }`);
    expect(got.ok && got.ok.whole && got.ok.bytes > 1 << 20, JSON.stringify(got).slice(0, 300));
    ids = got.ok.ids;
  });

  let token = null;
  await check("the token reads once, and only itself", async () => {
    const got = await inPage(`async () => {
      const raw = JSON.parse(await window.__VESK_IPC_RAW__.post('invoke', 'items_list', '{}'));
      const spare = JSON.parse(await window.__VESK_IPC_RAW__.post('invoke', 'items_list', '{}'));
      const read = async (t) => (await fetch('vesk://app/_reply/' + t)).status;
      return { token: raw.fetch, spare: spare.fetch, first: await read(raw.fetch), second: await read(raw.fetch),
               wrong: await read(spare.fetch.slice(0, -1) + (spare.fetch.endsWith('0') ? '1' : '0')) };
    }`);
    expect(got.ok && /^[0-9a-f]{32}$/.test(got.ok.token), JSON.stringify(got));
    expect(got.ok.first === 200 && got.ok.second === 404 && got.ok.wrong === 404, JSON.stringify(got.ok));
    token = got.ok.spare;
  });

  await check("another origin can't read a waiting reply", async () => {
    expect(token, "no token");
    await navigate("data:text/html,<title>foreign</title><p>not ours</p>");
    const got = await inPage(`async (ipc, t) => {
      try { const r = await fetch('vesk://app/_reply/' + t); return 'status ' + r.status + ' ' + (await r.text()).length; }
      catch { return 'refused'; }
    }`, [token]);
    expect(got.ok === "refused" || got.ok === "status 404 9", JSON.stringify(got));
    await navigate("vesk://app/index.html");
    await until("the bridge", () => exec("return !!window.__VESK_IPC__"), 5000);
  });

  for (const id of ids) {
    await invoke("item_delete", { id });
    await invoke("bin_purge", { id });
  }
}
