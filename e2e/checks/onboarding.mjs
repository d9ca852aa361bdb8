// The first-start setup in the real program on a new data folder: it shows,
// the launch step lists the stub tools on PATH, and finishing with the fixture
// history's folder picked creates its project.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export async function run({ check, expect, until, sleep, exec, invoke, wd, session, artifacts }) {
  const shot = async (name) => {
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, name), Buffer.from(png, "base64"));
  };
  const text = (selector) => exec(`const e = document.querySelector(${JSON.stringify(selector)}); return e ? e.textContent : null;`);
  const click = (selector) => exec(`const e = document.querySelector(${JSON.stringify(selector)}); if (!e) return false; e.click(); return true;`);
  const dot = (n) => `.ob-dots button:nth-child(${n})`;

  await check("setup: a new data folder opens the setup", async () => {
    await until("the setup", () => text("#ob-title").then((t) => t === "Everything in its place." || null), 8000);
    expect(await exec("return 'onboarding' in document.documentElement.dataset"), "no onboarding mark on the root");
    const stand = await exec("return document.body.textContent.includes(\"isn't built yet\")");
    expect(!stand, "a stand-in shows");
    await sleep(400);
    await shot("onboarding-welcome.png");
  });

  await check("setup: the look step shows the presets beside the preview", async () => {
    expect(await click(dot(2)), "no second dot");
    await until("the look step", () => text("#ob-title").then((t) => (t && t.startsWith("Start from a look") ? t : null)), 4000);
    await until("the preview", () => exec("return document.querySelector('.apv-box') ? true : null"), 4000);
    await sleep(600);
    await shot("onboarding-look.png");
  });

  await check("setup: the launch step lists the stub tools on PATH", async () => {
    expect(await click(dot(8)), "no eighth dot");
    const rows = await until("the tool rows", () => exec(`const r = [...document.querySelectorAll('.ob-tool')];
      return r.length === 5 ? r.map((e) => [e.querySelector('.ob-tool-label').textContent, e.dataset.found, e.querySelector('.ob-tool-value').textContent]) : null;`), 8000);
    const by = Object.fromEntries(rows.map(([label, found, value]) => [label, { found, value }]));
    expect(by["Claude Code"].found === "yes" && by["Claude Code"].value.includes("stub-bin/claude"), JSON.stringify(by["Claude Code"]));
    expect(by.Codex.found === "yes" && by.Codex.value.includes("stub-bin/codex"), JSON.stringify(by.Codex));
    const folder = process.env.VESK_E2E_FIXTURE_APP;
    const names = await until("the history folders", () => exec(`const r = [...document.querySelectorAll('.ob-candidate')];
      return r.length ? r.map((e) => e.querySelector('.ob-cand-name').textContent) : null;`), 8000);
    expect(names.includes("fixture-app"), `candidates ${JSON.stringify(names)}`);
    expect(await exec("return [...document.querySelectorAll('.ob-candidate input')].every((i) => !i.checked)"), "a folder starts ticked");
    expect(folder, "run.sh gave no fixture folder");
    await exec(`const e = [...document.querySelectorAll('.ob-candidate')].find((c) => c.querySelector('.ob-cand-name').textContent === 'fixture-app');
      e.querySelector('input').click(); return true;`);
    await until("the count", () => text(".ob-status").then((t) => (t && t.startsWith("1 project") ? t : null)), 3000);
    await sleep(400);
    await shot("onboarding-launch.png");
  });

  await check("setup: finishing creates the picked folder's project and onboards", async () => {
    expect(await click(dot(9)), "no ninth dot");
    await until("the summary", () => text(".ob-summary").then((t) => (t && t.includes("1 project to add") ? t : null)), 4000);
    await sleep(300);
    await shot("onboarding-ready.png");
    await exec("[...document.querySelectorAll('.ob-nav button')].pop().click(); return true;");
    await until("the home page", () => exec("return document.querySelector('.ob-root') ? null : true"), 8000);
    const settings = await invoke("settings_get");
    expect(settings.ok && settings.ok.onboarded === true, JSON.stringify(settings).slice(0, 200));
    const items = await invoke("items_list");
    const project = (items.ok || []).find((i) => i.kind === "project" && i.data && i.data.path === process.env.VESK_E2E_FIXTURE_APP);
    expect(project && project.title === "fixture-app" && project.data.status === "active", JSON.stringify(items).slice(0, 300));
    const toast = await until("the toast", () => exec("return document.body.textContent.includes(\"Added 1 project from Claude Code's history.\") || null"), 4000).catch(() => false);
    expect(toast, "no toast");
  });
}
