// Large replies: the bridge answers with a one-time token and the page reads the text from our
// scheme; a second read, a wrong token and another origin get nothing.
export async function run({ check, expect, until, exec, inPage, invoke, navigate }) {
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

  for (const id of ids) {
    await invoke("item_delete", { id });
    await invoke("bin_purge", { id });
  }
}
