// End-to-end checks of the window frame, the command palette and the lock screen
// in the real program (WebKitGTK): each shows without stand-ins or errors and leaves
// a screenshot; the window buttons hide on "auto" and show rounded on "show".
import { execFile } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";

const run_ = promisify(execFile);

const MASTER = "e2e master password";

export async function run({ check, expect, exec, wd, session, invoke, navigate, until, sleep, artifacts }) {
  const find = async (css) => {
    const el = await wd("POST", `/session/${session}/element`, { using: "css selector", value: css });
    return Object.values(el)[0];
  };
  const click = async (css) => wd("POST", `/session/${session}/element/${await find(css)}/click`, {});
  const type = async (css, text) => wd("POST", `/session/${session}/element/${await find(css)}/value`, { text });
  // The driver's own screenshot can stall on a busy machine; the X server's picture of the
  // screen shows the same window.
  const shot = async (name) => {
    mkdirSync(artifacts, { recursive: true });
    // The screen grab sees only what WebKit has painted: let two frames pass first.
    await exec("return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))").catch(() => {});
    await sleep(400);
    try {
      await run_("scrot", ["--overwrite", join(artifacts, name)], { timeout: 10000 });
    } catch {
      const png = await wd("GET", `/session/${session}/screenshot`);
      writeFileSync(join(artifacts, name), Buffer.from(png, "base64"));
    }
  };
  const settings = async (change) => {
    const now = await invoke("settings_get");
    expect(now.ok, JSON.stringify(now));
    const next = { ...now.ok, ...change, appearance: { ...(now.ok.appearance ?? {}), ...(change.appearance ?? {}) } };
    const set = await invoke("settings_set", { settings: next });
    expect(set.ok, JSON.stringify(set));
  };
  const reload = async () => {
    await navigate("vesk://app/index.html");
    await until("the bridge", () => exec("return !!window.__VESK_IPC__"), 5000);
  };
  const noStandIn = async (where) => {
    const text = await exec(`const el = document.querySelector(${JSON.stringify(where)}); return el ? el.innerText : null;`);
    expect(text !== null, `no ${where}`);
    expect(!/isn't built yet/.test(text), `${where} shows a stand-in: ${text.slice(0, 120)}`);
    const failure = await exec("return document.querySelector('.w-toast.tone-error')?.textContent ?? null");
    expect(failure === null, `an error shows: ${failure}`);
  };

  await check("frame: the sidebar and top bar show, with no window buttons on auto", async () => {
    await settings({ onboarded: true, appearance: { windowControls: "auto", titlebar: "custom", name: "Ana" } });
    await reload();
    await until("the sidebar", () => exec("return !!document.querySelector('nav[aria-label=Main]')"), 8000);
    await noStandIn("nav[aria-label=Main]");
    await noStandIn(".f-topbar");
    const buttons = await exec("return document.querySelectorAll('.f-window-buttons button').length");
    expect(buttons === 0, `auto on Linux shows ${buttons} window buttons`);
    const groups = await exec("return [...document.querySelectorAll('nav[aria-label=Main] [role=group]')].map((g) => g.getAttribute('aria-label'))");
    expect(groups.includes("Inventory") && groups.includes("Vada-davu"), JSON.stringify(groups));
    await shot("frame-main.png");
  });

  await check("frame: \"show\" draws rounded window buttons that follow the maximized state", async () => {
    await settings({ appearance: { windowControls: "show" } });
    await reload();
    await until("window buttons", () => exec("return document.querySelectorAll('.f-window-buttons.rounded button').length === 3"), 8000);
    const names = await exec("return [...document.querySelectorAll('.f-window-buttons button')].map((b) => b.getAttribute('aria-label'))");
    expect(JSON.stringify(names) === JSON.stringify(["Minimize", "Maximize", "Close"]), JSON.stringify(names));
    await click(".f-window-buttons button[aria-label=Maximize]");
    await until("the restore button", () => exec("return !!document.querySelector('.f-window-buttons button[aria-label=Restore]')"), 5000);
    await shot("frame-window-buttons.png");
    await click(".f-window-buttons button[aria-label=Restore]");
    await until("the maximize button", () => exec("return !!document.querySelector('.f-window-buttons button[aria-label=Maximize]')"), 5000);
    await settings({ appearance: { windowControls: "auto" } });
  });

  await check("palette: opens from the top bar, finds launch entries and closes on Escape", async () => {
    await invoke("item_create", { input: { kind: "project", title: "Kitchen", data: { path: "/tmp" } } });
    await reload();
    await until("the top bar", () => exec("return !!document.querySelector('.f-search')"), 8000);
    await click(".f-search");
    await until("the palette", () => exec("return !!document.querySelector('.p-input')"), 5000);
    await type(".p-input", "fire kit");
    await until("a Fire entry", () => exec("return [...document.querySelectorAll('.p-row .p-label')].some((l) => l.textContent === 'Fire Claude in Kitchen')"), 5000);
    await sleep(300);
    await shot("palette-e2e.png");
    await type(".p-input", "\uE00C");
    await until("the palette closed", () => exec("return !document.querySelector('.p-input')"), 5000);
  });

  await check("lock screen: greets by name, refuses a wrong password and opens with the right one", async () => {
    const setup = await invoke("vault_setup", { password: MASTER });
    expect(setup.ok, JSON.stringify(setup));
    const status = await invoke("security_status");
    const config = { ...status.ok.config, enabled: true, idleMinutes: 0, lockOnHide: false, lockOnSleep: false };
    const on = await invoke("security_configure", { config, password: MASTER });
    expect(on.ok && on.ok.config.enabled, JSON.stringify(on));
    await invoke("app_lock");
    await reload();
    await until("the lock screen", () => exec("return document.querySelector('.f-lock-card h1')?.textContent"), 8000)
      .then((h) => expect(h === "Welcome back, Ana.", `heading ${h}`));
    await noStandIn(".f-lock");
    await type(".f-lock-field input", "wrong\uE007");
    await until("the error", () => exec("return document.querySelector('.f-lock-error')?.textContent"), 8000);
    await shot("frame-lock.png");
    await type(".f-lock-field input", `${MASTER}\uE007`);
    await until("the app again", () => exec("return !!document.querySelector('nav[aria-label=Main]')"), 10000);
    const off = await invoke("security_configure", { config: { ...config, enabled: false }, password: MASTER });
    expect(off.ok && !off.ok.config.enabled, JSON.stringify(off));
  });
}
