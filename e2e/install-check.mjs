// The installed program under WebKitWebDriver (see install.sh): it shows the page, finds its
// web-process extension in the installed tree, carries the application id as its window class and
// keeps WebKit's files in its own data and cache folders. Exits 1 when a check fails.
import { execFile } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { until, webDriver } from "./lib/webdriver.mjs";

const run = promisify(execFile);
const opt = (name) => process.argv[process.argv.indexOf(name) + 1];
const driver = opt("--driver");
const program = opt("--program");
const root = opt("--root");
const id = "app.vesk.desktop";
const dataHome = join(root, "home/.local/share");
const cacheHome = join(root, "home/.cache");

let failed = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`ok - ${name}`);
  } catch (error) {
    failed += 1;
    console.log(`not ok - ${name}: ${error && error.message ? error.message : error}`);
  }
}
function expect(cond, message) {
  if (!cond) throw new Error(message);
}
// Every file below `dir`, relative to it.
function files(dir, prefix = "") {
  if (!existsSync(dir)) return [];
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? files(join(dir, e.name), prefix + e.name + "/") : [prefix + e.name]);
}

let session = "";
const { wd, exec, invoke } = webDriver(driver, () => session);

async function visibleWindows(...match) {
  try {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", ...match]);
    return stdout.trim().split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

await until("WebKitWebDriver listening", async () => (await fetch(driver + "/status")).ok, 10000);
await check("the installed program starts", async () => {
  const value = await wd("POST", "/session", {
    capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: program, args: [] } } },
  }, 60000);
  session = value.sessionId;
  expect(session, "no session");
});
if (!session) process.exit(1);

await check("it shows the page", async () => {
  await until("a visible main window", async () => (await visibleWindows("--name", "^Vesk$")).length > 0, 30000);
  const url = await wd("GET", `/session/${session}/url`);
  expect(url === "vesk://app/index.html", `page is ${url}`);
  await until("the page's first render", () => exec("return document.getElementById('root').childElementCount > 0"), 10000);
  const info = await invoke("app_info");
  expect(info.ok && info.ok.version === "0.5.0", JSON.stringify(info));
});

await check("it finds its web-process extension in the installed tree", async () => {
  const taker = await exec("return typeof (window.__VESK_IPC_RAW__ && window.__VESK_IPC_RAW__.take)");
  expect(taker === "function", `the page's large-reply reader is ${taker}`);
});

await check("main's window class is the application id", async () => {
  const [window] = await visibleWindows("--name", "^Vesk$");
  const { stdout } = await run("xprop", ["-id", window, "WM_CLASS"]);
  expect(stdout.trim() === `WM_CLASS(STRING) = "${id}", "${id}"`, stdout.trim());
});

await check("a --version while it runs prints, and isn't handed over", async () => {
  const { stdout } = await run(program, ["--version"], { timeout: 10000 });
  expect(stdout === "Vesk 0.5.0\n", stdout);
});

await check("WebKit keeps the page's local storage in the data folder and its cache in the cache folder", async () => {
  await exec("localStorage.setItem('vesk:install-check', 'kept'); return true;");
  await wd("DELETE", `/session/${session}`).catch(() => {});
  session = "";
  const web = join(dataHome, id, "webkit");
  // WebKit writes local storage out a little after the change, and at the latest as it ends.
  await until("local storage under the data folder", async () => files(web).some((f) => /local ?storage/i.test(f)), 15000)
    .catch(() => { throw new Error(`data folder's webkit holds: ${files(web).join(", ") || "nothing"}`); });
  for (const stray of [join(dataHome, "vesk-desktop"), join(cacheHome, "vesk-desktop"), join(dataHome, "webkitgtk"),
                       join(cacheHome, "webkitgtk")])
    expect(!existsSync(stray), `${stray} exists: ${files(stray).join(", ")}`);
  // Mesa keeps its shader cache for every program, and openbox its log; the rest is ours.
  const others = files(cacheHome).filter((f) => !f.startsWith(`${id}/`) && !/^(mesa_shader_cache|openbox)\//.test(f));
  expect(others.length === 0, `cache files outside the program's folder: ${others.join(", ")}`);
  console.log(`# webkit data: ${files(web).slice(0, 8).join(", ")}; cache: ${files(join(cacheHome, id)).slice(0, 5).join(", ")}`);
});

if (session) await wd("DELETE", `/session/${session}`).catch(() => {});
process.exit(failed === 0 ? 0 : 1);
