// The page's bridge to the program, injected at document start into the top frame of each window
// of our own scheme and defining `window.__VESK_IPC__` (its shape is `VeskIpc` in
// ui/src/bridge/ipc.ts). Embedded at build time; web_view.cpp calls this function with the window's
// label, the key that only this closure holds (no function the page can reach holds it in its
// text), the names of the web-process extension's reader of large replies and of its sender of
// requests, and whether automation may reach the raw channel.
(label, key, takerName, posterName, automation) => {
  if (location.protocol !== 'vesk:' || location.host !== 'app') return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vesk;
  // The web-process extension's reader of large replies, kept here and gone from the window.
  const take = typeof window[takerName] === 'function' ? window[takerName] : null;
  delete window[takerName];
  // Its sender of requests: their text reaches the program in a memory file, never as one of
  // WebKit's strings there (which the program can't wipe), and every reply comes back as a token.
  const send = take !== null && typeof window[posterName] === 'function' ? window[posterName] : null;
  delete window[posterName];
  if (!handler) return;
  const postMessage = handler.postMessage.bind(handler);
  const post = (kind, name, args, mapped = take !== null) =>
    mapped && send !== null
      ? new Promise((resolve) => send(key, JSON.stringify({ kind, name, args }), resolve))
      : postMessage({ key, kind, name, args, mapped });
  const fetchReply = window.fetch.bind(window);
  const listeners = new Map();
  const settle = (reply) => {
    if (reply.ok) return reply.value;
    throw reply.error;
  };
  // A large reply comes as a token: the extension has parsed it already, or its text is read
  // once from our scheme.
  const taken = (token) => {
    const reply = take(token);
    if (reply === undefined) throw 'Vesk lost a large reply on its way to the page.';
    return settle(reply);
  };
  const fetched = (token) =>
    fetchReply('vesk://app/_reply/' + token, { cache: 'no-store' }).then(
      (response) => (response.ok ? response.json() : Promise.reject(new Error('reply ' + response.status))),
    ).then(settle, (error) => { throw String(error && error.message ? error.message : error); });
  const call = (kind, name, args) =>
    post(kind, String(name), JSON.stringify(args === undefined ? {} : args)).then((text) => {
      const reply = JSON.parse(text);
      if (typeof reply.take === 'string' && take) return taken(reply.take);
      return typeof reply.fetch === 'string' ? fetched(reply.fetch) : settle(reply);
    });
  const ipc = Object.freeze({
    label,
    invoke: (cmd, args) => call('invoke', cmd, args),
    listen(event, cb) {
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      const entry = { cb };
      listeners.get(name).add(entry);
      return () => { const set = listeners.get(name); if (set) set.delete(entry); };
    },
    op: (name, args) => call('op', name, args),
  });
  const deliver = (event, payloadText) => {
    const set = listeners.get(event);
    if (!set) return;
    const payload = JSON.parse(payloadText);
    for (const entry of [...set]) {
      try { entry.cb(payload); } catch (error) { console.error(error); }
    }
  };
  Object.defineProperty(window, '__VESK_IPC__', { value: ipc, enumerable: true });
  Object.defineProperty(window, '__vesk_ipc_deliver__', { value: deliver });
  if (automation) {
    Object.defineProperty(window, '__VESK_IPC_RAW__', { value: Object.freeze({ post, take, fetch: fetchReply }) });
  }
}
