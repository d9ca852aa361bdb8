// End-to-end check that the lockbox's secrets leave the program's memory when it locks: the
// lockbox opened through its screen with a fresh master password, a login's password, two-factor
// seed and notes shown, then the native process's resident memory is scanned before and after
// the lock. Only the native process is scanned, not WebKit's web process.
//
// The secrets never travel through WebDriver (whose messages pass through the same process and
// would leave copies of their own): the page derives them from a seed the check sends, and the
// check derives the same ones here.
import { createHash, randomBytes } from "node:crypto";
import { readdirSync, readFileSync, readlinkSync, realpathSync } from "node:fs";
import { helpers } from "./vault.mjs";
import { scanProcess } from "../lib/memscan.mjs";

// The password the lockbox checks sealed the lockbox with; put back at the end.
const MASTER = "e2e master password";
const BASE32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

function derive(seed) {
  const hash = (tag) => createHash("sha256").update(seed + tag).digest();
  return {
    master: "m-" + hash("master").toString("hex"),
    password: "p-" + hash("password").toString("hex"),
    totp: Array.from(hash("totp"), (b) => BASE32[b & 31]).join(""),
    notes: "n-" + hash("notes").toString("hex"),
  };
}

// The same in the page, as the text of a function of the seed.
const PAGE_DERIVE = `async (seed) => {
  const hash = async (tag) => new Uint8Array(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(seed + tag)));
  const hex = (b) => Array.from(b, (x) => x.toString(16).padStart(2, "0")).join("");
  const base32 = "${BASE32}";
  return {
    master: "m-" + hex(await hash("master")),
    password: "p-" + hex(await hash("password")),
    totp: Array.from(await hash("totp"), (b) => base32[b & 31]).join(""),
    notes: "n-" + hex(await hash("notes")),
  };
}`;

// The program WebKitWebDriver started: the oldest process running it.
function programPid(program) {
  const target = realpathSync(program);
  let best = null;
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (readlinkSync(`/proc/${name}/exe`) !== target) continue;
      const started = Number(readFileSync(`/proc/${name}/stat`, "utf8").split(") ")[1].split(" ")[19]);
      if (!best || started < best.started) best = { pid: Number(name), started };
    } catch {}
  }
  return best && best.pid;
}

const summary = (scan) =>
  Object.entries(scan.found).map(([k, v]) => `${k} ${v.count}`).join(", ") + ` (${Math.round(scan.scanned / 1048576)} MiB read)`;
const places = (scan) =>
  Object.entries(scan.found).filter(([, v]) => v.count > 0)
    .map(([k, v]) => `${k}: ${v.where.slice(0, 12).join(" ")}`).join("; ");

export async function run(ctx) {
  const { check, expect, until, sleep, exec, inPage, invoke, navigate, program } = ctx;
  const h = helpers(ctx);
  const seed = randomBytes(24).toString("hex");
  const secrets = derive(seed);
  const title = "Memory " + seed.slice(0, 8);
  let changed = false;
  let id = "";

  // Runs `body` (a function text of the secrets and ipc) in the page with the derived secrets.
  const withSecrets = (body, args = []) =>
    inPage(`async (ipc, seed, ...rest) => (${body})(await (${PAGE_DERIVE})(seed), ipc, ...rest)`, [seed, ...args]);

  await check("memory: after the lock the program holds no copy of the master password or a shown login's secrets", async () => {
    const pid = programPid(program);
    expect(pid, "the program's process is not found");
    const status = await invoke("vault_status");
    expect(status.ok && status.ok.initialized, JSON.stringify(status));
    if (!status.ok.unlocked) {
      const open = await invoke("vault_unlock", { password: MASTER });
      expect(open.ok, JSON.stringify(open));
    }
    // Compared by a digest: the secrets themselves stay out of what WebDriver carries.
    const digest = (s) => [s.master, s.password, s.totp, s.notes].join(" ");
    const same = await withSecrets(`async (s) => Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256",
        new TextEncoder().encode([s.master, s.password, s.totp, s.notes].join(" ")))), (x) => x.toString(16).padStart(2, "0")).join("")`);
    expect(same.ok === createHash("sha256").update(digest(secrets)).digest("hex"), `the page derives other secrets: ${JSON.stringify(same)}`);
    const made = await withSecrets(`async (s, ipc, title) => {
        await ipc.invoke("vault_change_password", { current: ${JSON.stringify(MASTER)}, next: s.master });
        const item = await ipc.invoke("item_create", { input: { kind: "secret", title,
          data: { username: "memory@example.com", password: s.password, url: "https://memory.example.com", totp: s.totp, notes: s.notes } } });
        await ipc.invoke("vault_lock");
        return item.id;
      }`, [title]);
    expect(made.ok, JSON.stringify(made));
    changed = true;
    id = made.ok;

    // Opened through its screen, the password put into the field by the page itself.
    await navigate("vesk://app/index.html");
    await until("the bridge", () => exec("return !!window.__VESK_IPC__"), 5000);
    await until("the page", () => exec("return !!document.querySelector('.route-view')"), 8000);
    await h.key("5", { ctrlKey: true });
    await until("the unlock screen", () => exec("return !!document.querySelector('.vault-gate input')"), 8000);
    const filled = await withSecrets(`async (s) => {
        const input = document.querySelector(".vault-gate input");
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, s.master);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        return true;
      }`);
    expect(filled.ok, JSON.stringify(filled));
    await h.click(await h.button("Open lockbox"));
    await until("the list", () => exec("return !!document.querySelector('.vault-split')"), 20000);
    await until("our login", () => exec(`const row = [...document.querySelectorAll('.vault-row')].find((r) => r.textContent.includes(arguments[0]));
      if (row) row.setAttribute('data-e2e', 'memory-row'); return !!row;`, [title]), 8000);
    await h.click(await h.el("[data-e2e='memory-row']"));
    await h.click(await h.button("Show password"));
    await h.click(await h.button("Show notes"));
    const shown = await until("the password and notes on screen", async () => {
      const got = await withSecrets(`async (s) => document.body.innerText.includes(s.password) && document.body.innerText.includes(s.notes)`);
      return got.ok;
    }, 8000);
    expect(shown, "the revealed secrets are not on screen");
    await until("a two-factor code", () => exec("return /^\\d{3} \\d{3}$/.test((document.querySelector('.totp-digits') || {}).textContent || '')"), 8000);
    const revealed = scanProcess(pid, secrets);
    console.log(`# copies with the login shown: ${summary(revealed)}`);

    // The proof the scan sees them: the program holds none of them once a request is answered, so
    // it is made while an unlock (its key derivation takes a while) carries all four, the login's
    // as a field the command ignores. Tried a few times, as the scan may start too late.
    let open = null;
    for (let attempt = 0; attempt < 5 && !(open && Object.values(open.found).every((v) => v.count > 0)); attempt++) {
      await withSecrets(`async (s, ipc) => {
          window.__memoryProbe = "busy";
          ipc.invoke("vault_unlock", { password: s.master, probe: [s.password, s.totp, s.notes] })
            .then(() => { window.__memoryProbe = "done"; }, () => { window.__memoryProbe = "done"; });
          return true;
        }`);
      for (;;) {
        const scan = scanProcess(pid, secrets);
        if (!open) open = scan;
        else for (const [k, v] of Object.entries(scan.found)) if (v.count > open.found[k].count) open.found[k] = v;
        if (Object.values(open.found).every((v) => v.count > 0)) break;
        if ((await exec("return window.__memoryProbe")) === "done") break;
      }
      await until("the unlock's answer", async () => (await exec("return window.__memoryProbe")) === "done", 20000);
    }
    console.log(`# copies while a request carries them: ${summary(open)}`);
    expect(Object.values(open.found).every((v) => v.count > 0),
      `the scan does not see the secrets while a request carries them: ${summary(open)}`);
    const idle = scanProcess(pid, secrets);
    console.log(`# copies while open, the requests answered: ${summary(idle)}`);

    await h.click(await h.button("Lock now"));
    await until("the unlock screen", () => exec("return !!document.querySelector('.vault-gate input')"), 8000);
    const locked = await invoke("vault_status");
    expect(locked.ok && !locked.ok.unlocked, JSON.stringify(locked));
    await sleep(3000);
    const after = scanProcess(pid, secrets);
    console.log(`# copies after the lock: ${summary(after)}`);
    const left = Object.values(after.found).reduce((n, v) => n + v.count, 0);
    expect(left === 0, `copies after the lock: ${summary(after)}; at ${places(after)}`);
  });

  // The later checks open the lockbox with the usual password.
  if (changed) {
    await check("memory: the lockbox takes its usual master password back, without the check's login", async () => {
      const back = await withSecrets(`async (s, ipc) => {
          await ipc.invoke("vault_unlock", { password: s.master });
          return ipc.invoke("vault_change_password", { current: s.master, next: ${JSON.stringify(MASTER)} });
        }`);
      expect(back.ok, JSON.stringify(back));
      const status = await invoke("vault_status");
      expect(status.ok && status.ok.unlocked, JSON.stringify(status));
      if (id) {
        await invoke("item_delete", { id });
        await invoke("bin_purge", { id });
      }
      await navigate("vesk://app/index.html");
      await until("the bridge", () => exec("return !!window.__VESK_IPC__"), 5000);
    });
  }
}
