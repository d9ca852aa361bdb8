// The narrow-window walk against the preview: every view at 980 × 620, at zoom 1 and 1.2, with
// 200-character names; fails on a page wider than the window, colliding texts or a cut-off control.
// Then the keyboard's way through the notes list, the import dialog, the generator and the bin.
import { join } from "node:path";
import {
  WINDOW, ZOOMS, keyboardChecks, layoutProblems, longItems, settingsPaneStep, settingsPanesScript, snapshotScript, walkSteps,
} from "../../../e2e/lib/narrow-walk.mjs";
import { resetPreview } from "./freshPreview.mjs";

const SAMPLE_MASTER = "vesk-demo";

export async function run({ page, baseUrl, check, assert, results, invoke }) {
  const seed = async () => {
    await resetPreview(page, baseUrl);
    await page.evaluate(() => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      data.settings.onboarded = true;
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    });
    await page.reload();
    await page.locator("#main").waitFor({ timeout: 10_000 });
    const projects = (await invoke("items_list")).filter((i) => i.kind === "project" && i.data?.path);
    const fixture = longItems({ folderPath: "C:\\Users\\sam\\Downloads", projectPath: projects[0].data.path });
    for (const input of fixture.items) await invoke("item_create", { input });
    const binned = await invoke("item_create", { input: fixture.binned });
    await invoke("item_delete", { id: binned.id });
    await invoke("vault_unlock", { password: SAMPLE_MASTER });
    await invoke("vault_import", { entries: fixture.logins });
    await page.reload();
    await page.locator("#main").waitFor({ timeout: 10_000 });
    // The preview forgets an open lockbox on reload: open it the way a user does.
    await page.keyboard.press("Control+5");
    const gate = page.getByLabel("Master password");
    if (await gate.isVisible().catch(() => false)) {
      await gate.fill(SAMPLE_MASTER);
      await page.getByRole("button", { name: "Open lockbox" }).click();
    }
    await page.getByRole("listbox", { name: "Logins" }).waitFor({ timeout: 10_000 });
  };

  const walk = async (zoom) => {
    await page.setViewportSize(WINDOW);
    await page.evaluate((z) => { document.body.style.zoom = z === 1 ? "" : String(z); }, zoom);
    const steps = walkSteps();
    const found = [];
    const visit = async (step) => {
      try {
        await page.evaluate(`(${step.script})()`);
      } catch (error) {
        found.push(`${step.name}: the step broke off: ${String(error.message ?? error).split("\n")[0]}`);
        return;
      }
      const snap = await page.evaluate(`(${snapshotScript})()`);
      for (const p of layoutProblems(snap)) found.push(`${step.name}: ${p}`);
      await page.screenshot({ path: join(results, `narrow-${zoom === 1 ? "100" : "120"}-${step.name}.png`) });
    };
    for (const step of steps) await visit(step);
    const panes = await page.evaluate(`(${settingsPanesScript})()`);
    for (const pane of panes) await visit(settingsPaneStep(pane));
    return found;
  };

  await check("narrow: the walk's views seed with a 200-character name in every kind", seed);
  for (const zoom of ZOOMS) {
    await check(`narrow: every view holds at 980 × 620 and zoom ${zoom}`, async () => {
      const found = await walk(zoom);
      assert(found.length === 0, `${found.length} problems:\n${found.slice(0, 60).join("\n")}`);
    });
  }
  await page.evaluate(() => { document.body.style.zoom = ""; });
  await keyboardChecks({
    check, invoke,
    expect: assert,
    page: (script) => page.evaluate(`(${script})()`),
    press: (key) => page.keyboard.press(key),
  });
  await page.setViewportSize({ width: 1320, height: 850 });
}
