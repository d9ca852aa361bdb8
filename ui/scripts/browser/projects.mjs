// Browser checks of the projects list and page, the drawers, the agents view and the skills view, against the preview.
import { join } from "node:path";
import { resetPreview } from "./freshPreview.mjs";
import { waiter } from "./wait.mjs";

const DAY = 86_400_000;
const pid = (n) => `9a0e${String(n).padStart(28, "0")}`;

function project(n, title, data, extra = {}) {
  const now = Date.now();
  return {
    id: pid(n), kind: "project", title, body: "", data, tags: [], pinned: false, archived: false,
    createdAt: now - 9 * DAY, updatedAt: now - n * 3_600_000, deletedAt: 0, locked: false, ...extra,
  };
}

export async function run({ page, baseUrl, check, assert, results, mockChunk }) {
  const shot = (name, p = page) => p.screenshot({ path: join(results, `projects-${name}.png`) });
  const nav = (label) => page.locator(".f-sidebar").getByRole("button", { name: new RegExp(`^${label}`) }).first().click();
  const wait = waiter(page);
  const waitFor = (what, test, ms = 5000) => wait(what, test, ms);
  // The preview's sample paths are Windows ones unless the address names another platform.
  const paths = { code: "C:\\Users\\sam\\code" };
  const gone = `${paths.code}\\moved-away`;

  const fixture = () => [
    project(1, "Old site", { path: `${paths.code}\\old-site`, status: "archived" }),
    project(2, "Moved away", { path: gone, status: "active" }),
  ];

  const start = async (extra = {}) => {
    await resetPreview(page, baseUrl);
    await page.evaluate(([items, more]) => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      data.settings.onboarded = true;
      data.items = [...items, ...data.items];
      Object.assign(data, more);
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
      localStorage.setItem("vesk:project-instructions", "true");
    }, [fixture(), extra]);
    await page.reload();
    await page.locator(".f-sidebar").waitFor({ timeout: 10_000 });
  };

  await check("projects: an archived project shows only under Archived", async () => {
    await start();
    await nav("Projects");
    const view = page.locator(".projects-view");
    await view.locator(".p-card").first().waitFor();
    const titles = async () => view.locator(".p-card-title").allInnerTexts();
    const all = await titles();
    assert(!all.some((t) => t.includes("Old site")), `"All" shows the archived project: ${all}`);
    const allChip = await view.getByRole("button", { name: /^All \d+/ }).innerText();
    assert(allChip === `All ${all.length}`, `the All chip says ${allChip} for ${all.length} cards`);
    await view.getByRole("button", { name: /^Archived/ }).click();
    const archived = await titles();
    assert(archived.length === 1 && archived[0].includes("Old site"), `Archived shows ${archived}`);
    await view.getByRole("button", { name: /^All/ }).click();
    await shot("list");
  });

  await check("projects: the import skips folders that are projects under another case or slashes", async () => {
    // The sample's Vesk project, written with other case and forward slashes, must not be offered again.
    await page.evaluate(() => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      const vesk = data.items.find((i) => i.title === "Vesk");
      vesk.data.path = vesk.data.path.toUpperCase().replace(/\\/g, "/") + "/";
      data.items = data.items.filter((i) => i.title !== "Tide API");
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    });
    await page.reload();
    await nav("Projects");
    await page.getByRole("button", { name: "Import from Claude" }).click();
    const dialog = page.getByRole("dialog", { name: "Import from Claude history" });
    await dialog.locator(".p-import-row").first().waitFor();
    const names = await dialog.locator(".p-import-name").allInnerTexts();
    assert(names.length === 1 && names[0] === "tide-api", `offered ${names}`);
    assert(await dialog.locator("input[type=checkbox]").isChecked(), "a recent folder starts ticked");
    await shot("import");
    await dialog.getByRole("button", { name: "Import 1 project" }).click();
    await page.getByText("Set up 1 station").waitFor();
    await page.locator(".p-card-title", { hasText: "tide-api" }).waitFor();
  });

  await check("projects: a gone folder shows Folder not found and both file tabs ask for a folder", async () => {
    await start();
    await nav("Projects");
    await page.locator(".p-card", { hasText: "Moved away" }).click();
    const pageView = page.locator(".project-page");
    await pageView.getByText("Folder not found").waitFor();
    await pageView.getByRole("tab", { name: /^Instructions/ }).click();
    await pageView.getByText("Link a folder first.").waitFor();
    await pageView.getByText("Global instructions are available in Skills.").waitFor();
    await pageView.getByRole("tab", { name: /^Skills & commands/ }).click();
    await pageView.getByText("Project skills can live in .claude, .codex or .agents.").waitFor();
    assert(await pageView.locator(".p-git").count() === 0, "a gone folder has no git strip");
  });

  await check("projects: the git strip asks again every 30 s only while the page is visible", async () => {
    const other = await page.context().newPage();
    await other.clock.install();
    await other.goto(baseUrl);
    await other.locator(".f-sidebar").waitFor({ timeout: 10_000 });
    await other.locator(".f-sidebar").getByRole("button", { name: /^Projects/ }).first().click();
    await other.locator(".p-card", { hasText: "Vesk" }).click();
    await other.locator(".p-git-chip.branch").waitFor();
    const count = () => other.evaluate(() => window.veskPreview.callCounts.git_info ?? 0);
    const first = await count();
    await other.clock.runFor(30_500);
    await other.waitForTimeout(150);
    const second = await count();
    assert(second === first + 1, `one more call after 30 s: ${first} then ${second}`);
    await other.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await other.clock.runFor(61_000);
    await other.waitForTimeout(150);
    const hidden = await count();
    assert(hidden === second, `no calls while hidden: ${second} then ${hidden}`);
    await other.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await other.waitForTimeout(200);
    const back = await count();
    assert(back === hidden + 1, `asked again on becoming visible: ${hidden} then ${back}`);
    await other.close();
  });

  await check("projects: the project page shows the git strip, the fire bar and the rail", async () => {
    await nav("Projects");
    await page.locator(".p-card", { hasText: "Vesk" }).click();
    const view = page.locator(".project-page");
    await view.locator(".p-git-chip.branch", { hasText: "main" }).waitFor();
    await view.getByText("3 changed").waitFor();
    await view.getByText("example.com/sam/vesk").waitFor();
    await view.locator(".w-firebar").waitFor();
    await view.locator(".w-ticket").first().waitFor();
    await page.waitForTimeout(400);
    await shot("page");
  });

  await check("projects: a Codex session offers Codex and copies its resume command", async () => {
    const view = page.locator(".project-page");
    await view.getByRole("tab", { name: /^Tickets/ }).click();
    const codexRow = view.locator(".p-ticket-row", { has: page.getByRole("img", { name: "Codex" }) }).first();
    await codexRow.waitFor();
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await codexRow.click();
    const drawer = page.locator(".session-drawer");
    await drawer.getByText("All tests pass.").waitFor();
    await drawer.getByRole("button", { name: "Resume in Codex" }).waitFor();
    await drawer.getByRole("button", { name: "Copy command" }).click();
    await page.getByText("Run this in the session's folder").waitFor();
    const label = await drawer.getAttribute("aria-label");
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert(/^codex resume 019a[0-9a-f-]+$/.test(copied), `copied ${copied}`);
    assert(/^Session #[0-9A-F]{4}$/.test(label), `drawer name ${label}`);
    await shot("session-drawer");
    await page.keyboard.press("Escape");
    await drawer.waitFor({ state: "detached" });
  });

  await check("projects: a missing CLAUDE.md opens in write mode; Ctrl S twice saves once; leaving asks", async () => {
    await nav("Projects");
    await page.locator(".p-card", { hasText: "Tide API" }).click();
    const view = page.locator(".project-page");
    await view.getByRole("tab", { name: /^Instructions/ }).click();
    await view.locator(".p-file-row", { hasText: "CLAUDE.md" }).click();
    const drawer = page.locator(".file-drawer");
    const create = drawer.getByRole("button", { name: /^Create file/ });
    await create.waitFor();
    assert(await create.isEnabled(), "Create file is enabled at once");
    const text = await drawer.locator("textarea").inputValue();
    assert(text.startsWith("# tide-api\n\n## What this is"), `template: ${JSON.stringify(text)}`);
    const count = () => page.evaluate(() => window.veskPreview.callCounts.agent_file_save ?? 0);
    const before = await count();
    await drawer.locator("textarea").click();
    await page.keyboard.press("Control+s");
    await page.keyboard.press("Control+s");
    await page.getByText("Saved CLAUDE.md").waitFor();
    await page.waitForTimeout(300);
    assert((await count()) === before + 1, `saves: ${(await count()) - before}`);
    await drawer.getByRole("button", { name: "Write" }).click();
    await drawer.locator("textarea").fill("# Changed\n");
    await page.keyboard.press("Escape");
    const ask = page.getByRole("dialog", { name: "Leave without saving?" });
    await ask.waitFor();
    await ask.getByText("Your changes to CLAUDE.md will be lost.").waitFor();
    await ask.getByRole("button", { name: "Discard changes" }).click();
    await drawer.waitFor({ state: "detached" });
  });

  await check("agents: Adopt turns a folder row into Open station", async () => {
    await page.evaluate(() => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      data.items = data.items.filter((i) => i.title !== "Field notes");
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    });
    await page.reload();
    await nav("Agents");
    const view = page.locator(".agents-view");
    const row = view.locator(".a-folder-row", { hasText: "field-notes" });
    await row.getByRole("button", { name: "Adopt" }).click();
    await page.getByText("field-notes is now a project").waitFor();
    await row.getByRole("button", { name: "Open station" }).waitFor();
    assert(await view.getByRole("button", { name: "Adopt" }).count() === 0, "every folder is a project now");
    await shot("agents");
  });

  await check("skills: chips, User files only and New skill", async () => {
    await nav("Skills");
    const view = page.locator(".skills-view");
    await view.locator(".s-row").first().waitFor();
    await view.locator(".s-chip", { hasText: "Read-only" }).first().waitFor();
    await view.getByRole("tab", { name: /^Instructions/ }).click();
    await view.locator(".s-chip", { hasText: "Shadowed" }).first().waitFor();
    await view.locator(".s-chip", { hasText: "Not created" }).first().waitFor();
    const missing = view.locator(".s-row", { has: page.locator(".s-chip", { hasText: "Not created" }) }).first();
    assert(await missing.getByRole("button", { name: /^Reveal/ }).count() === 0, "a missing file has no reveal button");
    await shot("skills");
    const before = await page.evaluate(() => window.veskPreview.callCounts.agent_files ?? 0);
    await view.getByLabel("Project", { exact: true }).selectOption("user");
    await waitFor("no unwritten project files", async () => (await view.locator(".s-chip", { hasText: "Not created" }).count()) === 0);
    const asked = await page.evaluate(() => window.veskPreview.callCounts.agent_files ?? 0);
    assert(asked === before + 1, `one fresh list for User files only: ${asked - before}`);
    await view.getByRole("tab", { name: /^Skills/ }).click();
    await view.getByRole("button", { name: "Copy to personal" }).click();
    const dialog = page.getByRole("dialog", { name: "Copy to personal skills" });
    await dialog.waitFor();
    const name = await dialog.getByLabel("Name").inputValue();
    assert(name === "skill-creator-personal", `copy name ${name}`);
    await dialog.getByRole("button", { name: "Create personal copy" }).click();
    const drawer = page.locator(".file-drawer");
    await drawer.locator(".instruction-doc").waitFor();
    const source = await drawer.locator(".doc-field").first().innerText();
    assert(source.includes("skill-creator-personal"), `the copy's front matter: ${source}`);
    await page.keyboard.press("Escape");
    await view.locator(".s-row-name", { hasText: "skill-creator" }).first().waitFor();
  });

  await check("skills: a skill reads as a structured document", async () => {
    const view = page.locator(".skills-view");
    await view.getByLabel("Project", { exact: true }).selectOption("all");
    await view.locator(".s-row-open", { hasText: "skill-creator" }).first().click();
    const doc = page.locator(".file-drawer .instruction-doc");
    await doc.waitFor();
    await doc.getByText("5 sections · Original content").waitFor();
    await doc.getByLabel("Find in document").fill("name");
    await doc.getByText(/\d\/\d matching sections/).waitFor();
    await page.waitForTimeout(200);
    await shot("skill-document");
    const fold = doc.locator(".doc-contents-fold");
    assert(await fold.evaluate((d) => d.open), "the contents stand beside a wide document");
    await page.setViewportSize({ width: 820, height: 850 });
    try {
      await waitFor("the contents folded", () => fold.evaluate((d) => !d.open));
      await doc.getByText("Contents", { exact: true }).click();
      await waitFor("the contents unfolded", () => fold.evaluate((d) => d.open));
      await doc.getByText("Contents", { exact: true }).click();
      await shot("skill-document-narrow");
    } finally {
      await page.setViewportSize({ width: 1320, height: 850 });
    }
    await page.keyboard.press("Escape");
    await page.keyboard.press("Escape");
  });

  await check("skills: Escape in the document's find box empties it and keeps the drawer; 40 Tabs stay inside", async () => {
    const view = page.locator(".skills-view");
    await view.locator(".s-row-open", { hasText: "skill-creator" }).first().click();
    const drawer = page.locator(".file-drawer");
    const find = drawer.getByLabel("Find in document");
    await find.fill("name");
    await find.press("Escape");
    assert(await find.inputValue() === "", "Escape did not empty the find box");
    assert(await drawer.count() === 1, "Escape in the find box closed the drawer");
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press("Tab");
      const inside = await drawer.evaluate((el) => el.contains(document.activeElement));
      assert(inside, `Tab ${i + 1} left the drawer for ${await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 80))}`);
    }
    await page.keyboard.press("Escape");
    await drawer.waitFor({ state: "detached", timeout: 5_000 });
  });

  await check("skills: New skill is disabled when every root is read-only", async () => {
    await page.evaluate(() => window.veskPreview.setPreviewRootsReadOnly(true));
    await page.getByRole("button", { name: /^Refresh/ }).click();
    const button = page.locator(".skills-view").getByRole("button", { name: "New skill", exact: true });
    await waitFor("New skill disabled", async () => button.isDisabled());
    await page.evaluate(() => window.veskPreview.setPreviewRootsReadOnly(false));
  });

  // Nothing of a dialog may stand past its body's edge: no sideways scroll, every field and button inside.
  const fitsSideways = (dialog) => dialog.evaluate((d) => {
    const body = d.querySelector(".w-modal-body");
    const edge = body.getBoundingClientRect();
    const out = [...body.querySelectorAll("input, select, button")].filter((el) => {
      const r = el.getBoundingClientRect();
      return r.left < edge.left - 0.5 || r.right > edge.right + 0.5;
    }).map((el) => el.textContent || el.getAttribute("placeholder") || el.tagName);
    return { scroll: body.scrollWidth - body.clientWidth, out };
  });

  await check("projects: the New skill and New project dialogs keep their fields inside", async () => {
    await nav("Projects");
    await page.locator(".p-card", { hasText: "Vesk" }).click();
    await page.locator(".project-page").getByRole("tab", { name: /^Skills/ }).click();
    await page.getByRole("button", { name: "New skill" }).click();
    const skill = page.getByRole("dialog", { name: "New skill" });
    await skill.waitFor();
    const inSkill = await fitsSideways(skill);
    assert(inSkill.scroll <= 0 && inSkill.out.length === 0, `New skill: ${JSON.stringify(inSkill)}`);
    await page.keyboard.press("Escape");
    await nav("Projects");
    await page.locator(".projects-view").getByRole("button", { name: "New project" }).first().click();
    const dialog = page.getByRole("dialog", { name: "New project" });
    await dialog.waitFor();
    const inProject = await fitsSideways(dialog);
    await shot("new-project");
    assert(inProject.scroll <= 0 && inProject.out.length === 0, `New project: ${JSON.stringify(inProject)}`);
    await page.keyboard.press("Escape");
  });

  await check("projects: a face button draws in its own face and the chosen face loads for the title", async () => {
    await nav("Projects");
    await page.locator(".p-card", { hasText: "Vesk" }).click();
    await page.locator(".project-page").waitFor();
    await page.getByRole("button", { name: "Change icon and title style" }).click();
    const face = page.getByRole("button", { name: "Playfair Display", exact: true });
    await face.hover();
    const loaded = (family) => page.evaluate((f) => [...document.fonts].some((x) => x.family.replace(/["']/g, "") === f && x.status === "loaded"), family);
    await waitFor("the hovered face loaded", () => loaded("Playfair Display Variable"));
    await face.click();
    await page.getByRole("button", { name: "DM Serif Display", exact: true }).focus();
    await waitFor("the focused face loaded", () => loaded("DM Serif Display"));
    await shot("title-faces");
    await page.keyboard.press("Escape");
    // No filled drop animation stays on the rail's tickets once they have landed.
    await page.locator(".project-page .w-ticket").first().waitFor();
    await page.waitForTimeout(1_000);
    const animated = await page.evaluate(() => document.getAnimations().filter((a) => a.effect?.target?.closest?.(".w-rail")).length);
    assert(animated === 0, `${animated} ticket animations still in effect`);
  });
}
