// Drives the real program through WebKitWebDriver: start-up, the page's bridge, the policy,
// foreign origins, a second launch and the main shortcut. Prints "e2e: N passed, M failed".
import { execFile, spawn } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { lockboxChecks, quickChecks } from "./checks/vault.mjs";
import { launchChecks } from "./checks/launch.mjs";
import { sleep, until, webDriver } from "./lib/webdriver.mjs";
import { run as frameChecks } from "./checks/frame.mjs";

const run = promisify(execFile);
const opt = (name) => process.argv[process.argv.indexOf(name) + 1];
const driver = opt("--driver");
const program = opt("--program");
const root = opt("--root");
const artifacts = opt("--artifacts");
const dataDir = join(root, "home/.local/share/app.vesk.desktop");
const dist = join(dirname(fileURLToPath(import.meta.url)), "../ui/dist");
// run.sh gives the fallback this delay, so a page that never shows `main` is caught.
const fallbackMs = Number(process.env.VESK_TEST_FALLBACK_MS || 5000);

// Checks run by run.sh itself before the driver starts (0: passed).
const extra = Number(opt("--extra-failed") || 0);
let passed = extra === 0 ? 1 : 0;
let failed = extra === 0 ? 0 : 1;
async function check(name, body) {
  try {
    await body();
    passed += 1;
    console.log(`ok - ${name}`);
  } catch (error) {
    failed += 1;
    console.log(`not ok - ${name}: ${error && error.message ? error.message : error}`);
  }
}

function expect(cond, message) {
  if (!cond) throw new Error(message);
}

let session = "";
const { wd, exec, inPage, invoke, navigate } = webDriver(driver, () => session);

async function visibleMain() {
  try {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", "^Vesk$"]);
    return stdout.trim().length > 0;
  } catch {
    return false;
  }
}

// The tray menu as AppIndicator exports it over D-Bus (dbusmenu): [{id, label, enabled}].
const menuPath = "/org/ayatana/NotificationItem/app_vesk_desktop/Menu";
let trayName = "";
async function gdbus(...args) {
  const { stdout } = await run("gdbus", ["call", "--session", ...args], { timeout: 10000 });
  return stdout;
}
async function findTray() {
  const names = (await gdbus("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
    "--method", "org.freedesktop.DBus.ListNames")).match(/':[0-9.]+'/g) || [];
  for (const quoted of names) {
    const name = quoted.slice(1, -1);
    try {
      await gdbus("--dest", name, "--object-path", menuPath, "--method", "com.canonical.dbusmenu.GetLayout", "--", "0", "0", "@as []");
      return name;
    } catch {}
  }
  return "";
}
async function trayItems() {
  const layout = await gdbus("--dest", trayName, "--object-path", menuPath, "--method",
    "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "@as []");
  return [...layout.matchAll(/\((\d+), \{([^}]*)\}/g)].map(([, id, props]) => ({
    id: Number(id),
    label: (props.match(/'label': <'([^']*)'>/) || [])[1] || "",
    enabled: !props.includes("'enabled': <false>"),
  }));
}
async function clickTray(label) {
  const item = (await trayItems()).find((i) => i.label === label);
  if (!item) throw new Error(`no tray item ${label}`);
  await gdbus("--dest", trayName, "--object-path", menuPath, "--method", "com.canonical.dbusmenu.Event", "--",
    String(item.id), "clicked", "<int32 0>", "0");
}

async function main() {
  await until("WebKitWebDriver listening", async () => {
    const r = await fetch(driver + "/status", { signal: AbortSignal.timeout(1000) });
    return r.ok;
  }, 10000);
  const launched = Date.now();
  await check("the program starts under WebKitWebDriver", async () => {
    const value = await wd("POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: program, args: [] } } },
    });
    session = value.sessionId;
    expect(session, "no session");
  });
  if (!session) return;

  await check("the data folder holds vesk.db", async () => {
    await until("vesk.db", async () => existsSync(join(dataDir, "vesk.db")), 5000);
  });

  await check("the page shows main well before the fallback would", async () => {
    await until("a visible main window", visibleMain, Math.max(1000, Math.min(fallbackMs, 8000) - (Date.now() - launched)));
    console.log(`# main visible ${Date.now() - launched} ms after launch (fallback at ${fallbackMs} ms)`);
  });

  await check("the page's own app_info call answers", async () => {
    const url = await wd("GET", `/session/${session}/url`);
    expect(url === "vesk://app/index.html", `page is ${url}`);
    const label = await exec("return window.__VESK_IPC__ && window.__VESK_IPC__.label");
    expect(label === "main", `label ${label}`);
    const placeholder = await exec("return !!document.getElementById('app-info')");
    if (placeholder) {
      const text = await until("the placeholder's answer", () => exec("return document.getElementById('app-info').dataset.version"), 5000);
      expect(text === "0.5.0", `version ${text}`);
    }
    const info = await invoke("app_info");
    expect(info.ok && info.ok.version === "0.5.0" && info.ok.platform === "linux", JSON.stringify(info));
  });

  await check("the page's style sheet applies to the root", async () => {
    const got = await exec(`let rules = 0, declared = "";
      for (const sheet of document.styleSheets) {
        for (const rule of sheet.cssRules) {
          rules += 1;
          const colour = rule.style && rule.style.getPropertyValue("background-color");
          if (colour && rule.selectorText && document.documentElement.matches(rule.selectorText)) declared = colour;
        }
      }
      const probe = document.createElement("div");
      probe.style.backgroundColor = declared;
      document.body.appendChild(probe);
      const wanted = getComputedStyle(probe).backgroundColor;
      probe.remove();
      return { rules, declared, wanted, root: getComputedStyle(document.documentElement).backgroundColor };`);
    expect(got.rules > 0, `no style rules: ${JSON.stringify(got)}`);
    expect(got.declared && got.root === got.wanted, `root background ${got.root}, the sheet gives ${got.wanted}`);
    expect(!["rgb(255, 255, 255)", "rgba(0, 0, 0, 0)", "transparent"].includes(got.root), `root background ${got.root}`);
  });

  await check("every asset of the page answers with its content type", async () => {
    const types = { html: "text/html", js: "text/javascript", css: "text/css", svg: "image/svg+xml", png: "image/png",
      woff2: "font/woff2", woff: "font/woff", json: "application/json", webp: "image/webp", jpg: "image/jpeg", ico: "image/x-icon" };
    const files = [];
    const walk = (dir) => {
      for (const name of readdirSync(dir)) {
        const path = join(dir, name);
        if (statSync(path).isDirectory()) walk(path);
        else files.push("/" + relative(dist, path).split("\\").join("/"));
      }
    };
    walk(dist);
    expect(files.length > 0, "ui/dist is empty");
    const got = await inPage(`async (ipc, paths) => {
        const out = {};
        for (const p of paths) { const r = await fetch(p); out[p] = r.status + " " + (r.headers.get("content-type") || ""); }
        return out;
      }`, [files]);
    expect(got.ok, JSON.stringify(got));
    const wrong = files.filter((f) => {
      const want = types[f.split(".").pop()] || "application/octet-stream";
      return !got.ok[f].startsWith("200 " + want);
    });
    expect(wrong.length === 0, wrong.map((f) => `${f}: ${got.ok[f]}`).join(", "));
  });

  await check("an unknown command answers Command … not found", async () => {
    const answer = await invoke("no_such_command");
    expect(answer.err === "Command no_such_command not found", JSON.stringify(answer));
  });

  await check("a note made from the page is in items_list", async () => {
    const made = await invoke("item_create", { input: { kind: "note", title: "From the e2e", body: "hello" } });
    expect(made.ok && made.ok.id, JSON.stringify(made));
    const list = await invoke("items_list");
    expect(list.ok && list.ok.some((i) => i.id === made.ok.id && i.title === "From the e2e"), JSON.stringify(list).slice(0, 300));
  });

  await launchChecks({ check, expect, until, invoke, root });

  await check("the page runs under the policy: no inline script, 404 for unknown assets", async () => {
    const inline = await exec(`const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true'; document.body.appendChild(s); return window.__inlineRan === true;`);
    expect(inline === false, "an inline script ran");
    const status = await inPage("async () => (await fetch('/no/such/asset.js')).status");
    expect(status.ok === 404, JSON.stringify(status));
    const outside = await inPage("async () => { try { await fetch('https://example.invalid/'); return 'fetched'; } catch { return 'refused'; } }");
    expect(outside.ok === "refused", JSON.stringify(outside));
  });

  await (await import("./checks/bridge.mjs")).run({ check, expect, until, exec, inPage, invoke, navigate, wd, session });

  await check("agent files are listed, saved only as loaded, and read back", async () => {
    const claudeHome = join(root, "home/.claude");
    mkdirSync(claudeHome, { recursive: true });
    const memory = join(claudeHome, "CLAUDE.md");
    writeFileSync(memory, "from the e2e\n");
    const list = await invoke("agent_files", { cwds: [] });
    const entry = list.ok && list.ok.files.find((f) => f.path === memory);
    expect(entry && entry.exists && !entry.readOnly, JSON.stringify(list).slice(0, 300));
    const stale = await invoke("agent_file_save", { path: memory, content: "x", expected: "other\n", cwds: [] });
    expect(stale.err === "This file changed in another editor. Reload it before saving.", JSON.stringify(stale));
    const saved = await invoke("agent_file_save", { path: memory, content: "saved\n", expected: "from the e2e\n", cwds: [] });
    expect(saved.ok && saved.ok.size === 6, JSON.stringify(saved));
    const text = await invoke("read_text_file", { path: memory });
    expect(text.ok === "saved\n", JSON.stringify(text));
  });

  await check("a framework operation outside the window's capability is refused", async () => {
    const pin = await inPage("(ipc) => ipc.op('window_set_always_on_top', { onTop: true })");
    expect(pin.err && pin.err.includes("isn't allowed in the window main"), JSON.stringify(pin));
    const maximized = await inPage("(ipc) => ipc.op('window_is_maximized')");
    expect(maximized.ok === false, JSON.stringify(maximized));
    const geometry = await inPage("(ipc) => ipc.op('window_geometry')");
    expect(geometry.ok && geometry.ok.width > 0 && geometry.ok.scaleFactor >= 1, JSON.stringify(geometry));
  });

  await check("events reach the listeners of the target window", async () => {
    const toggle = () => inPage(`(ipc) => new Promise((resolve) => {
        const stop = ipc.listen('vesk-window://resized', (p) => { stop(); resolve(p); });
        ipc.op('window_toggle_maximize');
        setTimeout(() => { stop(); resolve('silence'); }, 3000);
      })`);
    let heard = await toggle();
    // A loaded window manager may drop the request; a window that did change without a word fails.
    if (heard.ok === "silence" && (await inPage("(ipc) => ipc.op('window_is_maximized')")).ok === false) heard = await toggle();
    expect(heard.ok && heard.ok.maximized === true, JSON.stringify(heard));
    await inPage("(ipc) => ipc.op('window_toggle_maximize')");
  });

  await check("the tray menu has its entries and its items act", async () => {
    trayName = await until("the tray on the bus", findTray, 5000);
    const labels = (await trayItems()).map((i) => i.label).filter((l) => l);
    const expected = ["Open Vesk", "Quick note", "New sticky note", "Quick access to logins", "Pick up where you left off",
      // run.sh's fixture history holds one session, for the setup's launch step.
      "Claude: hello  ·  fixture-app", "Lock the lockbox", "Lock Vesk", "Quit Vesk"];
    expect(JSON.stringify(labels) === JSON.stringify(expected), JSON.stringify(labels));
    await inPage("(ipc) => ipc.op('window_hide')");
    await until("main hidden", async () => !(await visibleMain()), 3000);
    const heard = inPage(`(ipc) => new Promise((resolve) => {
        const stop = ipc.listen('vesk://quick-note', (p) => { stop(); resolve(p === null ? 'null' : JSON.stringify(p)); });
        setTimeout(() => resolve('silence'), 4000);
      })`);
    await sleep(200);
    await clickTray("Quick note");
    const got = await heard;
    expect(got.ok === "null", JSON.stringify(got));
    await until("main shown by the tray", visibleMain, 3000);
  });

  await check("links away from our scheme never navigate the view", async () => {
    await exec("location.href = 'https://example.invalid/'; return true;");
    await sleep(800);
    const url = await wd("GET", `/session/${session}/url`);
    expect(url === "vesk://app/index.html", `view went to ${url}`);
  });

  await (await import("./checks/onboarding.mjs")).run({ check, expect, until, sleep, exec, invoke, wd, session, artifacts });

  await check("past the welcome flow, the skip link stays off screen until focused", async () => {
    const before = await invoke("settings_get");
    expect(before.ok, JSON.stringify(before));
    const set = await invoke("settings_set", { settings: { ...before.ok, onboarded: true } });
    expect(set.ok, JSON.stringify(set));
    await navigate("vesk://app/index.html");
    await until("the bridge", () => exec("return !!window.__VESK_IPC__"), 5000);
    const link = await until("the skip link", () => exec(`const a = document.querySelector(".skip-link");
      return a ? a.getBoundingClientRect().right : null;`), 5000).catch(() => null);
    expect(link !== null && link <= 0, `skip link right edge ${link}`);
    const focused = await exec(`const a = document.querySelector(".skip-link"); a.focus();
      const r = a.getBoundingClientRect(); a.blur(); return r.left >= 0 && r.right > 0;`);
    expect(focused === true, "the focused skip link is not on screen");
  });


  await check("a screenshot of main is kept", async () => {
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, "main.png"), Buffer.from(png, "base64"));
  });

  await (await import("./checks/notes.mjs")).run({ check, expect, until, exec, invoke, wd, session, artifacts, sleep });
  await (await import("./checks/rename.mjs")).run({ check, expect, until, exec, inPage, invoke, wd, session });
  await (await import("./checks/note-html.mjs")).run({ check, expect, until, exec, invoke, wd, session, sleep, root, artifacts });
  await (await import("./checks/today.mjs")).run({ check, expect, until, exec, invoke, wd, session, artifacts, sleep });
  await (await import("./checks/projects.mjs")).run({ check, expect, until, exec, invoke, wd, session, artifacts, sleep, root });
  await (await import("./checks/settings.mjs")).run({ check, expect, until, exec, invoke, wd, session, artifacts, sleep });
  await (await import("./checks/settings-look.mjs")).run({ check, expect, until, exec, invoke, wd, session, artifacts, sleep });
  const look = await import("./checks/look.mjs");
  await look.runLookChecks({
    check, expect, until, sleep, exec, inPage, invoke, navigate, wd, session, artifacts,
  });
  await (await import("./checks/stickies.mjs")).run({ check, expect, until, sleep, exec, invoke, wd, session, artifacts, program, root });
  await (await import("./checks/settings-backup.mjs")).run({ check, expect, until, exec, invoke, navigate, wd, session, artifacts, root });

  const foreign = join(root, "foreign.html");
  writeFileSync(foreign, "<!doctype html><title>foreign</title><p>not ours</p>");
  for (const url of ["data:text/html,<title>foreign</title><p>not ours</p>", `file://${foreign}`]) {
    await check(`a page from ${url.slice(0, 5)} gets no reply from the bridge`, async () => {
      await navigate(url);
      const now = await wd("GET", `/session/${session}/url`);
      expect(!now.startsWith("vesk:"), `still on ${now}`);
      const got = await wd("POST", `/session/${session}/execute/async`, {
        script: `const done = arguments[arguments.length - 1];
          const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vesk;
          if (typeof window.__VESK_IPC__ !== 'undefined') { done('global present'); return; }
          if (!h) { done('no handler'); return; }
          const msg = { kind: 'invoke', name: 'settings_set', args: JSON.stringify({ settings: { currency: 'XXX' } }) };
          // The bridge drops the message; WebKit then settles the promise with nothing in it.
          h.postMessage(msg).then((r) => done(r === undefined ? 'no reply' : 'reply: ' + r), () => done('no reply'));
          setTimeout(() => done('no reply'), 2000);`,
        args: [],
      });
      expect(got === "no reply" || got === "no handler", got);
    });
  }
  await check("our page loads again and the foreign message changed nothing", async () => {
    await navigate("vesk://app/index.html");
    await until("the bridge", () => exec("return !!window.__VESK_IPC__"), 5000);
    const settings = await invoke("settings_get");
    expect(settings.ok && settings.ok.currency !== "XXX", JSON.stringify(settings));
  });

  await frameChecks({ check, expect, exec, wd, session, invoke, navigate, until, sleep, artifacts });
  await lockboxChecks({ check, expect, until, wd, session, exec, invoke, navigate, artifacts, root, sleep });
  await (await import("./checks/editing.mjs")).run({ check, expect, until, sleep, exec, invoke, wd, session, artifacts, root });
  await (await import("./checks/typing.mjs")).run({ check, expect, until, sleep, exec, invoke, wd, session, artifacts });
  await (await import("./checks/settings-security.mjs")).run({ check, expect, until, sleep, exec, invoke, wd, session, artifacts });
  await (await import("./checks/narrow.mjs")).run({ check, expect, until, sleep, exec, invoke, navigate, wd, session, artifacts, root });
  await (await import("./checks/memory.mjs")).run({ check, expect, until, sleep, exec, inPage, invoke, navigate, wd, session, artifacts, program });

  await check("a second launch exits 0 and brings main forward", async () => {
    await inPage("(ipc) => ipc.op('window_hide')");
    await until("main hidden", async () => !(await visibleMain()), 3000);
    const env = { ...process.env };
    delete env.VESK_AUTOMATION;
    const code = await new Promise((resolve) => {
      const child = spawn(program, [], { env, stdio: "ignore" });
      const timer = setTimeout(() => { child.kill("SIGKILL"); resolve("timeout"); }, 10000);
      child.on("exit", (c) => { clearTimeout(timer); resolve(c); });
    });
    expect(code === 0, `second launch ended with ${code}`);
    await until("main shown again", visibleMain, 3000);
  });

  // Presses the main shortcut until main is shown or hidden as asked: a loaded machine may drop a
  // synthetic press now and then, so it presses again after 4 s without the change.
  const pressMainShortcutUntil = (what, shown) => until(what, async () => {
    if ((await visibleMain()) === shown) return true;
    await run("xdotool", ["key", "--clearmodifiers", "ctrl+alt+m"]);
    return until(what, async () => (await visibleMain()) === shown, 4000).then(() => true, () => false);
  }, 16000);

  await check("the main shortcut hides main and shows it again", async () => {
    await until("main focused", async () => {
      const { stdout } = await run("xdotool", ["getactivewindow", "getwindowname"]);
      return stdout.trim() === "Vesk";
    }, 3000);
    // Generous waits: a loaded CI machine can take seconds from a key event to the window change.
    await pressMainShortcutUntil("main hidden by the shortcut", false);
    await pressMainShortcutUntil("main shown by the shortcut", true);
  });

  await check("after a switch to a French layout the main shortcut follows the key labelled M", async () => {
    await run("setxkbmap", ["fr"]);
    try {
      await until("main focused", async () => {
        const { stdout } = await run("xdotool", ["getactivewindow", "getwindowname"]);
        return stdout.trim() === "Vesk";
      }, 5000);
      // On AZERTY, M sits where US has the semicolon; xdotool presses the key that types m now.
      await pressMainShortcutUntil("main hidden by the shortcut on fr", false);
      await pressMainShortcutUntil("main shown by the shortcut on fr", true);
    } finally {
      await run("setxkbmap", ["us"]).catch(() => {});
    }
  });

  await check("the quick-access window takes the focus the first time its shortcut opens it", async () => {
    await run("xdotool", ["key", "--clearmodifiers", "ctrl+shift+space"]);
    await until("quick access focused", async () => {
      const { stdout } = await run("xdotool", ["getactivewindow", "getwindowname"]);
      return stdout.trim() === "Vesk quick access";
    }, 10000).catch(async (error) => {
      const active = await run("xdotool", ["getactivewindow", "getwindowname"]).then((r) => r.stdout.trim(), () => "none");
      const quick = await run("xdotool", ["search", "--onlyvisible", "--name", "^Vesk quick access$"]).then((r) => r.stdout.trim(), () => "");
      throw new Error(`${error.message} (active: ${active}; quick window ${quick ? "visible" : "not visible"})`);
    });
  });
  await look.runQuickLookCheck({ check, expect, until, exec, invoke, wd, session, artifacts });
  await look.runQuickThemeChangeCheck({ check, expect, until, exec, invoke, wd, session, artifacts });

  await quickChecks({ check, expect, until, wd, session, exec, invoke, navigate, artifacts, root });

  await check("Quit Vesk in the tray ends the program", async () => {
    const socket = join(root, "runtime/app.vesk.desktop.sock");
    expect(existsSync(socket), "no instance socket");
    // The program may end before it answers the click's D-Bus call; the outcome is what counts.
    await clickTray("Quit Vesk").catch(() => {});
    await until("the instance socket gone", async () => !existsSync(socket), 5000);
    await until("main gone", async () => !(await visibleMain()), 3000);
  });
  await (await import("./checks/instance.mjs")).run({ check, expect, sleep, program });

  await wd("DELETE", `/session/${session}`).catch(() => {});
}

await main().catch((error) => {
  failed += 1;
  console.log(`not ok - the run broke off: ${error.message}`);
});
console.log(`e2e: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
