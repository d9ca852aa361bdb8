// Projects, the session and file drawers, the agents view and the skills view in the real
// program (WebKitGTK), on fixture agent homes and a git repository made here.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { writeClaudeSession } from "../lib/sessions.mjs";
import { keepPainting } from "./look.mjs";

const LONG_ID = "5e1f0a42-7c3d-4b9e-8a61-2d0c9b7e4f10";

const skillDoc = (name, description) => `---
name: ${name}
description: ${description}
allowed-tools: Bash, Read
---
# ${name}

Use this when a release is close and the notes are still loose.

## Before you start

- Read the open pull requests.
- Check that \`main\` is green.

## Steps

1. Collect the merged changes since the last tag.
2. Group them under **Added**, **Changed** and **Fixed**.

### Wording

Short lines, past tense, no ticket numbers.

## Done when

The draft sits in \`CHANGELOG.md\` and nobody has to ask what changed.
`;

function git(cwd, ...args) {
  execFileSync("git", args, { cwd, stdio: "pipe", env: { ...process.env, GIT_CONFIG_NOSYSTEM: "1" } });
}

function makeFixtures(root) {
  const home = join(root, "home");
  const claude = process.env.CLAUDE_CONFIG_DIR || join(home, ".claude");
  const codex = process.env.CODEX_HOME || join(home, ".codex");
  const repo = join(root, "work/harbour");
  mkdirSync(join(repo, "src"), { recursive: true });
  writeFileSync(join(repo, "README.md"), "# Harbour\n\nBerth planning for small marinas.\n");
  writeFileSync(join(repo, "src/plan.ts"), "export const berths = 24;\n");
  git(repo, "init", "-q", "-b", "trunk");
  git(repo, "config", "user.name", "E2E");
  git(repo, "config", "user.email", "e2e@example.invalid");
  git(repo, "config", "commit.gpgsign", "false");
  git(repo, "add", ".");
  git(repo, "commit", "-q", "-m", "Plan the first berths");
  git(repo, "remote", "add", "origin", "git@example.com:team/harbour.git");

  const hour = 3_600_000;
  const now = Date.now();
  writeClaudeSession({ claudeHome: claude, cwd: repo, id: LONG_ID, entries: 2000, firstPrompt: "Rework the berth scheduler", startMs: now - 2 * hour });
  writeClaudeSession({ claudeHome: claude, cwd: repo, id: "7a2b9c10-0d4e-4f55-8e66-1a2b3c4d5e6f", entries: 12, firstPrompt: "Add a tide table to the plan", startMs: now - 30 * hour, seed: 11 });
  writeClaudeSession({ claudeHome: claude, cwd: repo, id: "0b1c2d3e-4f50-4617-8829-3a4b5c6d7e8f", entries: 7, firstPrompt: "Why does the harbour test flake?", startMs: now - 80 * hour, seed: 13 });

  // A writable user skill, a read-only system skill, shadowed and settings files.
  const userSkill = join(claude, "skills/release-notes/SKILL.md");
  mkdirSync(join(claude, "skills/release-notes"), { recursive: true });
  writeFileSync(userSkill, skillDoc("release-notes", "Draft release notes from the commits since the last tag."));
  mkdirSync(join(codex, "skills/.system/skill-creator"), { recursive: true });
  writeFileSync(join(codex, "skills/.system/skill-creator/SKILL.md"), skillDoc("skill-creator", "Guide for making a new skill with its front matter."));
  writeFileSync(join(codex, "AGENTS.md"), "# Working here\n\nRun the tests before a commit.\n");
  writeFileSync(join(codex, "AGENTS.override.md"), "# For now\n\nNo commits on Fridays.\n");
  writeFileSync(join(claude, "settings.json"), '{ "theme": "dark" }\n');
  return { repo, userSkill, agentsSkills: join(home, ".agents/skills") };
}

const TAB = "\uE004";
const ESC = "\uE00C";

export async function run({ check, expect, until, exec, invoke, wd, session, artifacts, sleep, root }) {
  const shot = async (name) => {
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `projects-${name}.png`), Buffer.from(png, "base64"));
  };
  const el = async (css) => Object.values(await wd("POST", `/session/${session}/element`, { using: "css selector", value: css }))[0];
  const type = async (css, text) => wd("POST", `/session/${session}/element/${await el(css)}/value`, { text });
  // Clicks the first element matching `css` whose text contains `text` (any when none given).
  const click = (css, text = "") => exec(`const e = [...document.querySelectorAll(arguments[0])].find((n) => n.textContent.includes(arguments[1]));
    if (e) e.click(); return !!e;`, [css, text]);
  const clickUntil = (what, css, text) => until(what, () => click(css, text), 8000);
  const textOf = (css) => exec("const e = document.querySelector(arguments[0]); return e ? e.textContent : null;", [css]);
  const escape = () => exec("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })); return true;");
  const nav = (label) => clickUntil(`the ${label} link`, ".f-sidebar button", label);
  // Real key presses through the driver, so the browser moves focus itself.
  const keys = async (list) => {
    await wd("POST", `/session/${session}/actions`, {
      actions: [{ type: "key", id: "keyboard", actions: list.flatMap((k) => [{ type: "keyDown", value: k }, { type: "keyUp", value: k }]) }],
    });
    await wd("DELETE", `/session/${session}/actions`).catch(() => {});
  };

  // No stand-in, no snag card, no error toast, in the view and in any open drawer or dialog.
  const clean = async (css) => {
    const found = await exec(`const v = document.querySelector(arguments[0]);
      const text = document.body.textContent;
      const errors = [...document.querySelectorAll('.toast-error, .w-toast.error')].map((t) => t.textContent);
      return { there: !!v, standIn: /isn't built yet/.test(v ? v.textContent : ''), snag: /hit a snag\\./.test(text), errors };`, [css]);
    expect(found.there, `${css} is not shown`);
    expect(!found.standIn, `${css} shows a stand-in`);
    expect(!found.snag, `${css}: a screen hit a snag`);
    expect(found.errors.length === 0, `error toasts: ${found.errors.join(" / ")}`);
  };
  // Lets fonts, icons and the drawer's slide settle before a screenshot.
  const settle = () => sleep(500);

  let fx = null;
  let projectId = "";
  await check("projects: the list shows a project made on a fixture repository", async () => {
    fx = makeFixtures(root);
    const made = await invoke("item_create", { input: { kind: "project", title: "Berth planner", body: "Berth planning for **small marinas**.\n\nRun `npm test` before a push.", data: { path: fx.repo, status: "active" } } });
    expect(made.ok && made.ok.id, JSON.stringify(made));
    projectId = made.ok.id;
    const settings = await invoke("settings_get");
    await invoke("settings_set", { settings: { ...settings.ok, onboarded: true } });
    await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
    await nav("Projects");
    await until("the Berth planner card", () => exec(`return [...document.querySelectorAll('.p-card')].some((c) => c.textContent.includes('Berth planner') && c.textContent.includes('3 tickets'))`), 8000);
    await clean(".projects-view");
    await settle();
    await shot("list");
  });

  await check("projects: the import reads the real history and offers no folder that is already a project", async () => {
    await clickUntil("Import from Claude", ".projects-view .w-head-actions button", "Import from Claude");
    const said = await until("the import's answer", () => exec(`const d = [...document.querySelectorAll('[role=dialog]')].find((d) => d.textContent.includes('Import from Claude history'));
      return d && !d.textContent.includes('Reading agent history') ? d.textContent : null;`), 10000);
    expect(said.includes("Nothing new to import.") && said.includes("Every folder from your Claude history is already a project."), said.slice(0, 300));
    await escape();
    await until("the dialog closed", () => exec("return document.querySelectorAll('[role=dialog]').length === 0"), 3000);
  });

  await check("projects: the project page shows the branch, clean, the fire bar and the rail", async () => {
    expect(projectId, "no project");
    await clickUntil("the Berth planner card", ".p-card", "Berth planner");
    await until("the branch chip", async () => (await textOf(".project-page .p-git-chip.branch"))?.trim() === "trunk", 8000);
    const changes = await textOf(".project-page .p-git-chip.clean");
    expect(changes === "clean", `changes chip ${changes}`);
    const remote = await textOf(".project-page .p-git-remote");
    expect(remote === "example.com/team/harbour", `remote ${remote}`);
    await until("the fire bar and three tickets", () => exec("return !!document.querySelector('.project-page .w-firebar') && document.querySelectorAll('.project-page .w-ticket').length === 3"), 8000);
    await clean(".project-page");
    await settle();
    await shot("page");
  });

  await check("projects: a 2,000-entry session opens in the drawer with its last 600", async () => {
    await clickUntil("the long ticket", ".project-page .w-ticket", "Rework the berth scheduler");
    const note = await until("the count note", () => textOf(".session-drawer .d-note"), 10000);
    expect(note === "Showing the last 600 of 2000 entries.", `note ${note}`);
    await until("every slice in", () => exec("return document.querySelector('.session-drawer .transcript').getAttribute('aria-busy') === 'false'"), 20000);
    const shown = await exec("return document.querySelectorAll('.session-drawer .t-entry').length");
    expect(shown > 100 && shown <= 600, `${shown} entry blocks`);
    const head = await exec("const d = document.querySelector('.session-drawer'); return [d.getAttribute('aria-label'), d.querySelector('.d-title').textContent, !!d.querySelector('.t-assistant .prose h2'), !!d.querySelector('.t-tools .t-tool-name')]");
    expect(/^Session #[0-9A-F]{4}$/.test(head[0]) && head[1] === "Rework the berth scheduler", JSON.stringify(head));
    expect(head[2] && head[3], `rendered answers and tool blocks: ${JSON.stringify(head)}`);
    await clean(".session-drawer");
    await exec("document.querySelector('.session-drawer .d-body').scrollTop = 2400; return true;");
    await settle();
    await shot("session-drawer");
    // The drawer's root has no size of its own: a real press beside the drawer must still land on
    // the overlay and close it.
    const beside = await exec(`const r = document.querySelector('.session-drawer').getBoundingClientRect();
      const at = { x: Math.max(4, Math.round(r.left / 2)), y: Math.round(window.innerHeight / 2) };
      const hit = document.elementFromPoint(at.x, at.y);
      return { ...at, hit: hit ? hit.className : null };`);
    expect(beside.hit === "w-overlay w-drawer-overlay", `a press beside the drawer lands on ${beside.hit}`);
    await wd("POST", `/session/${session}/actions`, {
      actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
        { type: "pointerMove", x: beside.x, y: beside.y, origin: "viewport" }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }] }],
    });
    await wd("DELETE", `/session/${session}/actions`).catch(() => {});
    await until("the drawer closed by the press", () => exec("return !document.querySelector('.session-drawer')"), 3000);
  });

  await check("skills: the view shows Read-only, Shadowed and Not created chips", async () => {
    await nav("Skills");
    await until("the skill rows", () => exec("return document.querySelectorAll('.skills-view .s-row').length > 0"), 10000);
    const ro = await exec("return [...document.querySelectorAll('.skills-view .s-row')].some((r) => r.textContent.includes('skill-creator') && r.textContent.includes('Read-only'))");
    expect(ro, "the system skill is not Read-only");
    const option = await exec("const b = document.querySelector('.skills-view .s-check input'); if (!b.checked) b.click(); return b.checked;");
    expect(option, "the project instructions option did not stick");
    await clickUntil("the Instructions tab", ".skills-view [role=tab]", "Instructions");
    await until("Shadowed and Not created", () => exec(`const chips = [...document.querySelectorAll('.skills-view .s-chip')].map((c) => c.textContent.trim());
      return ['Read-only', 'Shadowed', 'Not created'].every((c) => chips.includes(c));`), 10000);
    const missing = await exec(`const r = [...document.querySelectorAll('.skills-view .s-row')].find((r) => r.querySelector('.s-row-path').textContent === arguments[0]);
      return r ? [r.textContent.includes('Not created'), !!r.querySelector('[aria-label^="Reveal"]')] : null;`, [join(fx.repo, "CLAUDE.md")]);
    expect(missing && missing[0] && !missing[1], `the repository's CLAUDE.md: ${JSON.stringify(missing)}`);
    await clean(".skills-view");
    // One project's files and the user's, so the three chips share the screen.
    await exec(`const s = document.querySelector('.skills-view select[aria-label=Project]');
      s.value = arguments[0]; s.dispatchEvent(new Event('change', { bubbles: true })); return true;`, [projectId]);
    await until("the project's files only", () => exec(`const paths = [...document.querySelectorAll('.skills-view .s-row-path')].map((p) => p.textContent);
      return paths.length > 0 && !paths.includes('/tmp/AGENTS.md') && paths.includes(arguments[0]);`, [join(fx.repo, "CLAUDE.md")]), 10000);
    await exec("document.querySelector('.skills-view .s-list').scrollIntoView({ block: 'end' }); return true;");
    await settle();
    await shot("skills");
    await exec(`const s = document.querySelector('.skills-view select[aria-label=Project]');
      s.value = 'all'; s.dispatchEvent(new Event('change', { bubbles: true })); return true;`);
  });

  await check("skills: a skill reads as a structured document in the file drawer", async () => {
    await clickUntil("the Skills tab", ".skills-view [role=tab]", "Skills");
    await clickUntil("the skill-creator row", ".skills-view .s-row-open", "skill-creator");
    await until("the document", () => exec("return !!document.querySelector('.file-drawer .instruction-doc')"), 8000);
    const doc = await exec(`const d = document.querySelector('.file-drawer .instruction-doc');
      return { text: d.textContent, fields: d.querySelectorAll('.doc-field').length, write: !!document.querySelector('.file-drawer textarea') };`);
    expect(doc.text.includes("5 sections · Original content"), `header: ${doc.text.slice(0, 200)}`);
    expect(doc.fields === 3 && !doc.write, JSON.stringify({ fields: doc.fields, write: doc.write }));
    expect(doc.text.includes("Read-only source") || (await textOf(".file-drawer .d-meta")).includes("Read-only source"), "not marked read-only");
    await clean(".file-drawer");
    await settle();
    await shot("skill-document");
    // In a narrow window the contents fold under "Contents". The main window is at least 980 px
    // wide, so a narrow page is the smallest window at a larger zoom, as the look's scale gives.
    const wide = await wd("GET", `/session/${session}/window/rect`);
    const zoom = (factor) => exec("window.__VESK_IPC__.op('webview_set_zoom', { factor: arguments[0] }); return true;", [factor]);
    try {
      await wd("POST", `/session/${session}/window/rect`, { width: 980, height: wide.height });
      await zoom(1.3);
      const folded = await until("the contents folded", () => exec(`const d = document.querySelector('.file-drawer .doc-contents-fold');
        return window.innerWidth <= 900 && d && !d.open ? { width: window.innerWidth, summary: d.querySelector('summary').textContent } : null;`), 8000)
        .catch(async () => { throw new Error(`not folded at ${await exec("return window.innerWidth")} px`); });
      expect(folded.summary === "Contents", JSON.stringify(folded));
      // A still page may not paint again by itself: the picture would show the frame before the fold.
      await keepPainting(exec, 1500);
      await settle();
      await shot("skill-document-narrow");
      expect(await exec("return !document.querySelector('.file-drawer .doc-contents-fold').open"), "the contents opened again");
    } finally {
      await zoom(1);
      await wd("POST", `/session/${session}/window/rect`, { width: wide.width, height: wide.height });
    }
    await until("the contents beside the document again", () => exec("return document.querySelector('.file-drawer .doc-contents-fold').open"), 8000);
    await escape();
    await until("the drawer closed", () => exec("return !document.querySelector('.file-drawer')"), 3000);
  });

  await check("skills: Escape in the document's find box empties it and keeps the drawer; 40 Tabs stay inside", async () => {
    await clickUntil("the skill-creator row", ".skills-view .s-row-open", "skill-creator");
    await until("the document", () => exec("return !!document.querySelector('.file-drawer .instruction-doc')"), 8000);
    await sleep(300);
    await type(".file-drawer input[aria-label='Find in document']", "name");
    await until("the find box filled", async () => (await exec("return document.querySelector(\".file-drawer input[aria-label='Find in document']\").value")) === "name", 3000);
    await keys([ESC]);
    await sleep(200);
    const after = await exec("return { drawer: !!document.querySelector('.file-drawer'), find: (document.querySelector(\".file-drawer input[aria-label='Find in document']\") || {}).value }");
    expect(after.drawer, "Escape in the find box closed the drawer");
    expect(after.find === "", `the find box still holds ${JSON.stringify(after.find)}`);
    for (let i = 0; i < 40; i++) {
      await keys([TAB]);
      const inside = await exec("const d = document.querySelector('.file-drawer'); return d && d.contains(document.activeElement) ? '' : (document.activeElement ? document.activeElement.outerHTML.slice(0, 80) : 'nothing');");
      expect(inside === "", `Tab ${i + 1} left the drawer for ${inside}`);
    }
    await settle();
    await shot("drawer-tabs");
    await keys([ESC]);
    await until("the drawer closed", () => exec("return !document.querySelector('.file-drawer')"), 3000);
  });

  await check("skills: saving after the file changed on disk refuses and keeps the edits", async () => {
    await clickUntil("the release-notes row", ".skills-view .s-row-open", "release-notes");
    await until("the document", () => exec("return !!document.querySelector('.file-drawer .instruction-doc')"), 8000);
    await clickUntil("the Write mode", ".file-drawer button", "Write");
    await until("the writer", () => exec("return !!document.querySelector('.file-drawer textarea')"), 3000);
    await exec("const t = document.querySelector('.file-drawer textarea'); t.focus(); t.setSelectionRange(t.value.length, t.value.length); return true;");
    await type(".file-drawer textarea", "\n## Also\n\nMention the contributors.\n");
    writeFileSync(fx.userSkill, readFileSync(fx.userSkill, "utf8") + "\nEdited elsewhere.\n");
    await clickUntil("the Save button", ".file-drawer .d-actions button.primary", "Save");
    const warning = await until("the warning", () => textOf(".file-drawer .d-warning"), 8000);
    expect(warning === "This file changed in another editor. Reload it before saving.", `warning ${warning}`);
    const kept = await exec("return document.querySelector('.file-drawer textarea').value");
    expect(kept.includes("Mention the contributors.") && !kept.includes("Edited elsewhere."), `edits: ${kept.slice(-120)}`);
    expect(readFileSync(fx.userSkill, "utf8").endsWith("Edited elsewhere.\n"), "the file on disk was overwritten");
    await escape();
    await until("the leave question", () => exec("return [...document.querySelectorAll('[role=dialog]')].some((d) => d.textContent.includes('Leave without saving?'))"), 3000);
    await clickUntil("Discard changes", "[role=dialog] button", "Discard changes");
    await until("the drawer closed", () => exec("return !document.querySelector('.file-drawer')"), 3000);
  });

  await check("skills: a new skill made in the view appears in it", async () => {
    await clickUntil("New skill", ".skills-view .w-head-actions button", "New skill");
    await until("the skill dialog", () => exec("return [...document.querySelectorAll('[role=dialog]')].some((d) => d.textContent.includes('Describe when to use the skill'))"), 3000);
    // The dialog moves the focus to its first field once it is up; typing starts after that.
    await sleep(500);
    await type("[role=dialog] input[aria-label=Name]", "Deploy Notes!");
    await type("[role=dialog] textarea:not([aria-label='Skill instructions'])", "Use when asked how the harbour site is deployed.");
    const target = await until("the target path", async () => {
      const t = await textOf("[role=dialog] .p-target");
      return t && t.includes("deploy-notes") ? t : null;
    }, 3000).catch(async () => textOf("[role=dialog] .p-target"));
    expect(target === join(fx.agentsSkills, "deploy-notes/SKILL.md"), `target ${target}`);
    await clickUntil("Create skill", "[role=dialog] button.primary", "Create skill");
    await until("the new skill in the drawer", async () => (await textOf(".file-drawer .d-title")) === "deploy-notes", 8000);
    expect(existsSync(join(fx.agentsSkills, "deploy-notes/SKILL.md")), "no SKILL.md on disk");
    await escape();
    await until("the drawer closed", () => exec("return !document.querySelector('.file-drawer')"), 3000);
    await until("the deploy-notes row", () => exec("return [...document.querySelectorAll('.skills-view .s-row-name')].some((n) => n.textContent === 'deploy-notes')"), 8000);
    await clean(".skills-view");
  });

  await check("agents: the view lists the repository's folder as a station", async () => {
    await nav("Agents");
    await until("the harbour folder row", () => exec(`return [...document.querySelectorAll('.agents-view .a-folder-row')].some((r) =>
      r.textContent.includes('Berth planner') && r.textContent.includes('3 tickets') && r.textContent.includes('Open station'))`), 10000);
    await clean(".agents-view");
    await settle();
    await shot("agents");
  });

  await check("projects: the New project dialog has nothing outside its body", async () => {
    await nav("Projects");
    await clickUntil("New project", ".projects-view button", "New project");
    await until("the dialog", () => exec("return !!document.querySelector('[role=dialog] .p-form')"), 5000);
    await settle();
    const fit = await exec(`const body = document.querySelector('[role=dialog] .w-modal-body');
      const edge = body.getBoundingClientRect();
      const out = [...body.querySelectorAll('input, select, button')].filter((el) => {
        const r = el.getBoundingClientRect();
        return r.left < edge.left - 0.5 || r.right > edge.right + 0.5;
      }).map((el) => el.textContent || el.tagName);
      return { scroll: body.scrollWidth, width: body.clientWidth, out };`);
    await shot("new-project");
    expect(fit.scroll <= fit.width && fit.out.length === 0, `the body: ${JSON.stringify(fit)}`);
    await escape();
    await until("the dialog closed", () => exec("return !document.querySelector('[role=dialog]')"), 3000);
  });

  await check("projects: a chosen title face is loaded and drawn", async () => {
    const items = (await invoke("items_list")).ok || [];
    const project = items.find((i) => i.id === projectId);
    expect(project, "no fixture project");
    const data = { ...project.data, look: { title: { font: "playfair" } } };
    const saved = await invoke("item_update", { id: projectId, patch: { data } });
    expect(saved.ok, JSON.stringify(saved));
    await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
    await nav("Projects");
    const face = "Playfair Display Variable";
    const loaded = await until("the loaded face", () => exec(`return [...document.fonts].some((f) =>
      f.family.replace(/["']/g, '') === arguments[0] && f.status === 'loaded')`, [face]), 8000);
    expect(loaded, "the face never loaded");
    const drawn = await exec(`const t = [...document.querySelectorAll('.p-card .t-styled')].find((n) => n.textContent === 'Berth planner');
      return t ? getComputedStyle(t).fontFamily : null;`);
    expect(drawn && drawn.replace(/["']/g, "").startsWith(face), `the title draws in ${drawn}`);
    expect(await exec("return document.fonts.check(arguments[0], 'Berth planner')", [`16px "${face}"`]), "document.fonts can't draw it");
    await settle();
    await shot("title-face");
  });

  await check("projects: the rail's tickets draw their agent mark whole at a zoom of 1.2", async () => {
    const settings = (await invoke("settings_get")).ok;
    const wear = async (uiScale) => {
      const saved = await invoke("settings_set", { settings: { ...settings, appearance: { ...(settings.appearance || {}), uiScale } } });
      expect(saved.ok, JSON.stringify(saved));
      await wd("POST", `/session/${session}/url`, { url: "vesk://app/index.html" });
      await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
    };
    try {
      await wear(1.2);
      await nav("Projects");
      await clickUntil("the project card", ".p-card", "Berth planner");
      await until("the rail's tickets", () => exec("return document.querySelectorAll('.project-page .w-ticket .w-agent-mark').length > 0"), 8000);
      await sleep(1200);
      await shot("rail-zoom");
      // Once landed, no ticket keeps an animated layer that the zoom can clip.
      const still = () => exec("return document.getAnimations().filter((a) => a.effect && a.effect.target && a.effect.target.closest && a.effect.target.closest('.w-rail')).length");
      const landed = await until("the tickets landed", async () => ((await still()) === 0 ? true : null), 5000).catch(() => false);
      expect(landed, `${await still()} ticket animations still in effect`);
    } finally {
      await wear(settings.appearance ? settings.appearance.uiScale ?? 1 : 1);
    }
  });
}
