// Browser checks of the first-start setup and the look controls against the
// preview, seeded as not onboarded.
import { join } from "node:path";

async function seedFresh(page, baseUrl, query = "") {
  await page.goto(`${baseUrl}${query}`);
  await page.evaluate(() => {
    const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
    data.settings.onboarded = false;
    localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    localStorage.removeItem("vesk.mock.lock");
  });
  await page.reload();
  await page.getByRole("heading", { name: "Everything in its place." }).waitFor({ timeout: 10_000 });
}

const title = (page) => page.locator("#ob-title");
const dot = (page, i, name) => page.getByRole("button", { name: `Step ${i} of 9: ${name}` });
const NAMES = ["Welcome", "Look", "Theme", "Colour & type", "Glass", "Shape", "Home", "Launching", "Ready"];

export async function run({ page, baseUrl, check, assert, results, invoke }) {
  await check("setup: the dots, Back and Continue walk the nine steps", async () => {
    await seedFresh(page, baseUrl);
    assert(await page.evaluate(() => "onboarding" in document.documentElement.dataset), "the root has no onboarding mark");
    await dot(page, 7, "Home").click();
    await title(page).filter({ hasText: "Your Today page." }).waitFor();
    assert(await dot(page, 7, "Home").getAttribute("aria-current") === "step", "the seventh dot is not current");
    await page.getByRole("button", { name: "Back" }).click();
    await title(page).filter({ hasText: "Shape and feel." }).waitFor();
    await dot(page, 1, "Welcome").click();
    assert(!(await page.getByRole("button", { name: "Back" }).isVisible()), "Back shows on the first step");
    for (let i = 1; i < 9; i += 1) {
      await page.getByRole("button", { name: "Continue" }).click();
      await page.locator(".ob-count").filter({ hasText: `${i + 1}/9 ${NAMES[i]}` }).waitFor();
    }
    await page.getByRole("button", { name: "Start cooking" }).waitFor();
    await page.waitForTimeout(500);
    await page.screenshot({ path: join(results, "onboarding-ready.png") });
  });

  await check("setup: the look step's title takes the name in emphasis", async () => {
    await seedFresh(page, baseUrl);
    await page.getByRole("button", { name: "Continue" }).click();
    assert(await title(page).textContent() === "Start from a look.", `without a name: ${await title(page).textContent()}`);
    await dot(page, 1, "Welcome").click();
    await page.getByPlaceholder("Your name").fill("Ana");
    await page.getByPlaceholder("Your name").press("Enter");
    await title(page).filter({ hasText: "Start from a look, Ana." }).waitFor();
    assert(await title(page).locator("em").textContent() === "Ana", "the name is not in emphasis");
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(results, "onboarding-look.png") });
  });

  await check("setup: a pasted text without the prefix is refused and changes nothing", async () => {
    const before = await page.evaluate(() => document.documentElement.style.getPropertyValue("--accent"));
    await page.getByText("Bring a look from another computer").click();
    await page.getByLabel("Paste a look code").fill("not a code at all");
    await page.getByRole("button", { name: "Use this look" }).click();
    await page.getByText("That doesn't look like a look code. They start with vesk-look:").waitFor();
    const after = await page.evaluate(() => document.documentElement.style.getPropertyValue("--accent"));
    assert(before === after, "the look changed");
  });

  await check("setup: the glass step over the aurora", async () => {
    await page.getByText("Frosted glass").click();
    await dot(page, 5, "Glass").click();
    await title(page).filter({ hasText: "Glass and backdrop." }).waitFor();
    await page.waitForTimeout(700);
    await page.screenshot({ path: join(results, "onboarding-glass.png") });
  });

  await check("setup: skipping after a change asks first", async () => {
    await page.getByRole("button", { name: "Skip setup" }).click();
    await page.getByText("Skip the rest of setup?").waitFor();
    await page.getByRole("button", { name: "Keep it" }).click();
    await title(page).filter({ hasText: "Glass and backdrop." }).waitFor();
  });

  await check("setup: the launch step lists the tools and history folders, then finishing onboards", async () => {
    await seedFresh(page, baseUrl);
    await dot(page, 8, "Launching").click();
    const tools = await invoke("detect_tools");
    await page.locator(".ob-tool").first().waitFor();
    const rows = page.locator(".ob-tool");
    assert(await rows.count() === 5, "not five tool rows");
    for (const [i, key] of ["terminal", "editor", "claude", "codex", "git"].entries()) {
      const found = await rows.nth(i).getAttribute("data-found");
      assert(found === (tools[key] ? "yes" : "no"), `${key} row says ${found}`);
      if (!tools[key]) assert((await rows.nth(i).textContent()).includes("Not found"), `${key} lacks Not found`);
    }
    const overview = await invoke("agent_overview");
    const ticks = page.locator(".ob-candidate input");
    await page.locator(".ob-candidate, .ob-history-bar + *, .ap-hint").first().waitFor();
    const candidates = await ticks.count();
    assert(candidates <= overview.projects.filter((p) => p.cwd).length, "more candidates than history folders");
    for (let i = 0; i < candidates; i += 1) assert(!(await ticks.nth(i).isChecked()), "a candidate starts ticked");
    await page.waitForTimeout(500);
    await page.screenshot({ path: join(results, "onboarding-launch.png") });
    await dot(page, 9, "Ready").click();
    await page.getByRole("button", { name: "Start cooking" }).click();
    await page.locator('section.route-view[data-view="today"]').waitFor({ timeout: 10_000 });
    const settings = await invoke("settings_get");
    assert(settings.onboarded === true, "settings_get does not say onboarded");
    assert(!(await page.evaluate(() => "onboarding" in document.documentElement.dataset)), "the onboarding mark stayed");
  });

  await check("setup: on Linux the window material shows only its note", async () => {
    await seedFresh(page, baseUrl, "?platform=linux");
    await dot(page, 5, "Glass").click();
    await page.getByText("Window materials are a Windows feature. On Linux, Vesk draws its glass itself, so your surface and background settings still apply.").waitFor();
    assert(await page.getByRole("radio", { name: /Mica/ }).count() === 0, "Linux shows the Windows materials");
  });

  await check("appearance: three app previews of different looks", async () => {
    const shots = [];
    for (const preset of ["Classic bistro", "Frosted glass", "Night shift"]) {
      await dot(page, 2, "Look").click();
      await page.getByText(preset, { exact: true }).click();
      await page.waitForTimeout(600);
      shots.push((await page.locator(".apv-box").screenshot()).toString("base64"));
    }
    const sheet = await page.context().newPage();
    await sheet.setViewportSize({ width: 1500, height: 360 });
    await sheet.setContent(`<body style="margin:0;padding:12px;display:flex;gap:12px;background:#888">${
      shots.map((s) => `<img style="width:484px" src="data:image/png;base64,${s}">`).join("")}</body>`);
    await sheet.screenshot({ path: join(results, "appearance-previews.png") });
    await sheet.close();
  });
}
