// The narrow-window walk in the real program (WebKitGTK): every view at 980 × 620, at zoom 1 and 1.2,
// with 200-character names in every kind and on the newest session; then the keyboard's way through
// the notes list, the import dialog, the generator and the bin.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  WINDOW, ZOOMS, keyboardChecks, layoutProblems, longItems, settingsPaneStep, settingsPanesScript, snapshotScript, walkSteps,
} from "../lib/narrow-walk.mjs";
import { longName } from "../lib/layout-rules.mjs";
import { writeClaudeSession } from "../lib/sessions.mjs";

const MASTER = "e2e master password";
const KEYS = { Tab: "\uE004", Enter: "\uE007", Escape: "\uE00C", ArrowUp: "\uE013", ArrowDown: "\uE015" };

export async function run({ check, expect, until, sleep, exec, invoke, navigate, wd, session, artifacts, root }) {
  // Runs an in-page async function text and answers its value.
  const page = async (script) => {
    const got = await wd("POST", `/session/${session}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
        (${script})().then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: String(e && e.message || e) }));`,
      args: [],
    });
    if (got && got.err) throw new Error(got.err);
    return got ? got.ok : null;
  };
  const press = (key) => wd("POST", `/session/${session}/actions`, {
    actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: KEYS[key] }, { type: "keyUp", value: KEYS[key] }] }],
  });
  const zoom = (factor) => exec("window.__VESK_IPC__.op('webview_set_zoom', { factor: arguments[0] }); return true;", [factor]);
  const shot = async (name) => {
    await exec("return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))").catch(() => {});
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `${name}.png`), Buffer.from(png, "base64"));
  };

  let seeded = false;
  await check("narrow: the walk's views seed with a 200-character name in every kind", async () => {
    const fixture = longItems({ folderPath: join(root, "work"), projectPath: process.env.VESK_E2E_FIXTURE_APP || join(root, "work") });
    for (const input of fixture.items) {
      const made = await invoke("item_create", { input });
      expect(made.ok, JSON.stringify(made));
    }
    // The newest Claude session, so Today's pick-up card, Agents and the project's rail show its name.
    writeClaudeSession({ claudeHome: process.env.CLAUDE_CONFIG_DIR || join(root, "home/.claude"), cwd: process.env.VESK_E2E_FIXTURE_APP || join(root, "work"),
      id: "3c0ffee0-5e55-4a1e-9d1a-200c4a7a5e55", entries: 12, firstPrompt: longName("Session"), startMs: Date.now() - 120_000 });
    const binned = await invoke("item_create", { input: fixture.binned });
    await invoke("item_delete", { id: binned.id });
    const status = await invoke("vault_status");
    const open = status.ok && status.ok.initialized ? await invoke("vault_unlock", { password: MASTER }) : await invoke("vault_setup", { password: MASTER });
    expect(open.ok, JSON.stringify(open));
    const added = await invoke("vault_import", { entries: fixture.logins });
    expect(added.ok === fixture.logins.length, JSON.stringify(added));
    await navigate("vesk://app/index.html");
    await until("the main shell", () => exec("return !!document.querySelector('#main')"), 10000);
    seeded = true;
  });
  if (!seeded) return;

  const wide = await wd("GET", `/session/${session}/window/rect`);
  try {
    await wd("POST", `/session/${session}/window/rect`, { width: WINDOW.width, height: WINDOW.height });
    for (const factor of ZOOMS) {
      await check(`narrow: every view holds at 980 × 620 and zoom ${factor}`, async () => {
        await zoom(factor);
        await sleep(300);
        const size = await exec("return [window.innerWidth, window.innerHeight]");
        expect(Math.abs(size[0] * factor - WINDOW.width) <= 4, `the page is ${size} at zoom ${factor}`);
        const found = [];
        const visit = async (step) => {
          try {
            await page(step.script);
          } catch (error) {
            found.push(`${step.name}: the step broke off: ${error.message.split("\n")[0]}`);
            return;
          }
          const snap = await page(`async () => (${snapshotScript})()`);
          for (const p of layoutProblems(snap)) found.push(`${step.name}: ${p}`);
          await shot(`narrow-${factor === 1 ? "100" : "120"}-${step.name}`);
        };
        for (const step of walkSteps()) await visit(step);
        for (const pane of await page(settingsPanesScript)) await visit(settingsPaneStep(pane));
        expect(found.length === 0, `${found.length} problems:\n${found.slice(0, 60).join("\n")}`);
      });
    }
    await zoom(1);
    await keyboardChecks({ check, expect, page, press, invoke: async (cmd, args) => {
      const got = await invoke(cmd, args);
      if (got.err) throw new Error(got.err);
      return got.ok;
    } });
  } finally {
    await zoom(1).catch(() => {});
    await wd("POST", `/session/${session}/window/rect`, { width: wide.width, height: wide.height }).catch(() => {});
  }
}
