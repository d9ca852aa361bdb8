// The bridge answers only the page's own injected script. Requests go through the web-process
// extension in a memory file and every reply comes back as a one-time token, which the page takes
// from the extension; on the script message route (kept for a page without the extension) a large
// reply's text is read from our scheme instead. A second read, a wrong token, another window and
// another origin get nothing.
export async function run({ check, expect, until, exec, inPage, invoke, navigate, wd, session }) {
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
  await check("a reply over 1 MiB arrives whole, parsed by the web-process extension or fetched from our scheme", async () => {
    // Made and compared in the page, so only a small answer crosses the driver. Non-ASCII on
    // purpose: the reply's text is written in ASCII and must come back as it was.
    const got = await inPage(`async (ipc) => {
      const raw = window.__VESK_IPC_RAW__;
      const ids = [];
      for (let i = 0; i < 12; i++) {
        const body = ("Grüße ✓ " + i + " ").repeat(10_000);
        ids.push((await ipc.invoke('item_create', { input: { kind: 'note', title: 'Large reply ' + i, body } })).id);
      }
      const whole = (list) => ids.every((id, i) => {
        const it = list.find((x) => x.id === id);
        return it && it.body === ("Grüße ✓ " + i + " ").repeat(10_000);
      });
      const list = await ipc.invoke('items_list');
      const route = Object.keys(JSON.parse(await raw.post('invoke', 'items_list', '{}')));
      const fetched = JSON.parse(await raw.post('invoke', 'items_list', '{}', false));
      const viaScheme = (await (await raw.fetch('vesk://app/_reply/' + fetched.fetch)).json()).value;
      return { ids, route, extension: typeof raw.take, whole: whole(list), wholeFetched: whole(viaScheme),
               bytes: JSON.stringify(list).length };
    }`);
    expect(got.ok && got.ok.whole && got.ok.wholeFetched && got.ok.bytes > 1 << 20, JSON.stringify(got).slice(0, 300));
    // The build folder holds the extension, so the page must be using it.
    expect(got.ok.extension === "function" && got.ok.route.join() === "take", JSON.stringify(got.ok).slice(0, 300));
    ids = got.ok.ids;
  });

  await check("a request goes through the web-process extension, and even a small reply comes back as a token", async () => {
    // The request's text and the reply's never become WebKit strings in the program: the bridge's
    // own route; the script message stays for a page without the extension.
    const got = await inPage(`async () => {
      const raw = window.__VESK_IPC_RAW__;
      const viaExtension = JSON.parse(await raw.post('invoke', 'app_info', '{}'));
      const reply = raw.take(viaExtension.take);
      const direct = JSON.parse(await raw.post('invoke', 'app_info', '{}', false));
      return { route: Object.keys(viaExtension).join(), version: reply && reply.ok && reply.value.version,
               direct: direct.ok && direct.value.version };
    }`);
    expect(got.ok && got.ok.route === "take" && got.ok.version === "0.5.0" && got.ok.direct === "0.5.0", JSON.stringify(got));
  });

  let tokens = null;
  await check("each token reads once, and only itself", async () => {
    const got = await inPage(`async () => {
      const raw = window.__VESK_IPC_RAW__;
      const ask = async (mapped) => JSON.parse(await raw.post('invoke', 'items_list', '{}', mapped));
      const wrong = (t) => t.slice(0, -1) + (t.endsWith('0') ? '1' : '0');
      const read = async (t) => (await raw.fetch('vesk://app/_reply/' + t)).status;
      const took = (t) => { const r = raw.take(t); return r === undefined ? 'nothing' : r.ok ? 'reply' : 'error'; };
      const [fetched, spare, taken, spareTaken] = [await ask(false), await ask(false), await ask(true), await ask(true)];
      return { tokens: [fetched.fetch, spare.fetch, taken.take, spareTaken.take],
               fetch: [await read(fetched.fetch), await read(fetched.fetch), await read(wrong(spare.fetch)),
                       await read(taken.take)],
               take: [took(taken.take), took(taken.take), took(wrong(spareTaken.take)), took(spare.fetch)] };
    }`);
    expect(got.ok && got.ok.tokens.every((t) => /^[0-9a-f]{32}$/.test(t)), JSON.stringify(got));
    expect(got.ok.fetch.join() === "200,404,404,404", JSON.stringify(got.ok));
    expect(got.ok.take.join() === "reply,nothing,nothing,nothing", JSON.stringify(got.ok));
    tokens = { fetch: got.ok.tokens[1], take: got.ok.tokens[3] };
  });

  await check("another window can't take or read a waiting reply", async () => {
    expect(tokens && wd, "no tokens");
    const made = await invoke("item_create", { input: { kind: "sticky", title: "Other window", body: "",
      data: { color: "mint", collapsed: false, onTop: false } } });
    expect(made.ok && made.ok.id, JSON.stringify(made));
    const id = made.ok.id;
    ids.push(id);
    const main = await wd("GET", `/session/${session}/window`);
    let tried = null;
    try {
      expect((await invoke("sticky_open", { id })).ok === null, "the sticky window did not open");
      await until("the sticky window's page", async () => {
        for (const handle of await wd("GET", `/session/${session}/window/handles`)) {
          if (handle === main) continue;
          await wd("POST", `/session/${session}/window`, { handle });
          const label = await exec("return window.__VESK_IPC__ && window.__VESK_IPC_RAW__ ? window.__VESK_IPC__.label : ''").catch(() => "");
          if (label !== `sticky-${id}`) continue;
          tried = await inPage(`async (ipc, t) => {
            const raw = window.__VESK_IPC_RAW__;
            return { label: ipc.label, fetch: (await raw.fetch('vesk://app/_reply/' + t.fetch)).status,
                     take: raw.take ? String(raw.take(t.take)) : 'no extension' };
          }`, [tokens]);
          return true;
        }
        await wd("POST", `/session/${session}/window`, { handle: main });
        return false;
      }, 10000);
    } finally {
      await wd("POST", `/session/${session}/window`, { handle: main });
      await invoke("sticky_close", { id });
    }
    expect(tried && tried.ok && tried.ok.fetch === 404 && tried.ok.take === "undefined", JSON.stringify(tried));
    // Still there for its own window: the refusals above did not use the token up.
    const own = await inPage(`async (ipc, t) => String(window.__VESK_IPC_RAW__.take(t.take) && 'reply')`, [tokens]);
    expect(own.ok === "reply", JSON.stringify(own));
  });

  await check("another origin can't read a waiting reply", async () => {
    expect(tokens, "no token");
    await navigate("data:text/html,<title>foreign</title><p>not ours</p>");
    const got = await inPage(`async (ipc, t) => {
      const taker = typeof window.__vesk_take_reply__ === typeof window.__vesk_post_request__ ? typeof window.__vesk_take_reply__ : 'one of them';
      try { const r = await fetch('vesk://app/_reply/' + t); return taker + ' status ' + r.status + ' ' + (await r.text()).length; }
      catch { return taker + ' refused'; }
    }`, [tokens.fetch]);
    expect(got.ok === "undefined refused" || got.ok === "undefined status 404 9", JSON.stringify(got));
    await navigate("vesk://app/index.html");
    await until("the bridge", () => exec("return !!window.__VESK_IPC__"), 5000);
    const taker = await exec("return typeof window.__vesk_take_reply__ + ' ' + typeof window.__vesk_post_request__");
    expect(taker === "undefined undefined", `the page can see the extension's reader or sender: ${taker}`);
  });

  for (const id of ids) {
    await invoke("item_delete", { id });
    await invoke("bin_purge", { id });
  }
}
