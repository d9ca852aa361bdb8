// Large replies: the bridge answers with a one-time token and the page reads the text from our
// scheme; a second read, a wrong token and another origin get nothing.
export async function run({ check, expect, until, exec, inPage, invoke, navigate }) {
  let id = null;
  await check("a reply over 1 MiB arrives whole through one fetch of our scheme", async () => {
    // Non-ASCII on purpose: the fetched text is read as UTF-8.
    const body = "Grüße ✓ ".repeat(140_000);
    const made = await invoke("item_create", { input: { kind: "note", title: "Large reply", body } });
    expect(made.ok, JSON.stringify(made).slice(0, 200));
    id = made.ok.id;
    const list = await invoke("items_list");
    expect(Array.isArray(list.ok), JSON.stringify(list).slice(0, 200));
    const got = list.ok.find((it) => it.id === id);
    expect(got && got.body === body, `body of ${got ? got.body.length : "no"} characters, wanted ${body.length}`);
  });

  let token = null;
  await check("the token reads once, and only itself", async () => {
    const got = await inPage(`async () => {
      const h = window.webkit.messageHandlers.vesk;
      const raw = JSON.parse(await h.postMessage({ kind: 'invoke', name: 'items_list', args: '{}' }));
      const spare = JSON.parse(await h.postMessage({ kind: 'invoke', name: 'items_list', args: '{}' }));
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

  if (id) {
    await invoke("item_delete", { id });
    await invoke("bin_purge", { id });
  }
}
