// Browser checks of the settings page against the preview: tabs, the finder, found blocks, the about pane.
import { join } from "node:path";
import { freshPreview } from "./freshPreview.mjs";

// Per pane: its title, a query whose first result lies in it, and that result's block.
const PANES = [
  ["appearance", "Appearance", "accent", "accent"],
  ["glass", "Glass & background", "wallpaper", "background"],
  ["home", "Home", "home widgets", "widgets"],
  ["layout", "Layout & motion", "density", "shape"],
  ["launching", "Launching", "terminal", "open"],
  ["lockbox", "Lockbox", "clipboard", "lockbox"],
  ["security", "Security & privacy", "app lock", "security"],
  ["everyday", "Everyday", "currency", "money"],
  ["data", "Data", "database", "data"],
  ["advanced", "Advanced", "custom css", "css"],
  ["about", "About", "updates", "updates"],
  ["backup", "Backup", "restore", "restore"],
];

export async function run({ page, baseUrl, check, assert, results }) {
  const shot = (name) => page.screenshot({ path: join(results, `${name}.png`) });
  const box = page.getByRole("textbox", { name: "Find a setting" });
  const bar = page.getByRole("tablist", { name: "Settings sections" });
  // The pane's region; a block of the pane may carry the same title (Lockbox), and comes after it.
  const region = (title) => page.getByRole("region", { name: title, exact: true }).first();
  const standIn = () => page.locator("#set-pane").evaluate((el) => /isn't built yet/.test(el.textContent ?? ""));
  const found = (block) => page.locator(`#set-${block}.is-found`);

  await check("settings: opens from Ctrl+, with its head, tab bar and first pane", async () => {
    await page.setViewportSize({ width: 1320, height: 850 });
    await freshPreview(page, baseUrl);
    await page.locator(".today-view").waitFor({ timeout: 10_000 });
    await page.keyboard.press("Control+,");
    await page.locator(".set-page").waitFor({ timeout: 10_000 });
    await page.getByRole("heading", { level: 1, name: "Settings" }).waitFor();
    assert(await bar.getByRole("tab").count() === 12, "the tab bar should hold twelve tabs");
    await region("Appearance").waitFor();
  });

  await check("settings: each pane opens from its tab", async () => {
    for (const [id, title] of PANES) {
      await bar.locator(`[data-pane="${id}"]`).click();
      await region(title).waitFor({ timeout: 5_000 });
      assert(await bar.locator(`[data-pane="${id}"]`).getAttribute("aria-selected") === "true", `${title} is not the selected tab`);
      assert(await bar.locator('[tabindex="0"]').count() === 1, "more than one tab in the tab order");
    }
  });

  await check("settings: the Launching pane's fields are bordered fields in the pane's own type", async () => {
    await bar.locator('[data-pane="launching"]').click();
    await region("Launching").waitFor({ timeout: 5_000 });
    const looks = await page.locator("#set-pane input[type=text]").evaluateAll((els) => els.map((el) => {
      const s = getComputedStyle(el);
      return { border: s.borderTopStyle === "none" ? 0 : parseFloat(s.borderTopWidth), size: s.fontSize, mono: /mono/i.test(s.fontFamily) };
    }));
    assert(looks.length === 5, `five text fields in the pane, saw ${looks.length}`);
    for (const look of looks) {
      assert(look.border >= 1, `a field without a border: ${JSON.stringify(look)}`);
      assert(look.size === "12.5px" && look.mono, `a field not in the pane's type: ${JSON.stringify(look)}`);
    }
    await shot("settings-launching");
  });

  await check("settings: the tab bar's arrows wrap and open the focused tab", async () => {
    await bar.locator('[data-pane="appearance"]').click();
    await bar.locator('[data-pane="appearance"]').focus();
    await page.keyboard.press("ArrowLeft");
    await region("Backup").waitFor();
    const focused = await page.evaluate(() => document.activeElement?.getAttribute("data-pane"));
    assert(focused === "backup", `focus went to ${focused}`);
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("End");
    await page.keyboard.press("Home");
    await region("Appearance").waitFor();
  });

  await check("settings: each pane opens from the finder with its block marked for a moment", async () => {
    const unbuilt = [];
    for (const [i, [, title, query, block]] of PANES.entries()) {
      await box.fill(query);
      const first = page.getByRole("list", { name: "Matching settings" }).getByRole("button").first();
      await first.waitFor();
      if (i % 2 === 0) await first.click();
      else await box.press("Enter");
      await region(title).waitFor({ timeout: 5_000 });
      assert(await box.inputValue() === "", `the box kept "${query}"`);
      if (await standIn()) {
        unbuilt.push(title);
        continue;
      }
      await found(block).waitFor({ timeout: 1_000 });
      const focused = await page.evaluate(() => document.activeElement?.id);
      assert(focused === `set-${block}-title`, `${title}: focus on ${focused}`);
    }
    if (unbuilt.length) console.log(`    (still stand-ins here, block marks not checked: ${unbuilt.join(", ")})`);
  });

  await check("settings: only the main area scrolls when a block low in a pane is found", async () => {
    for (const query of ["window buttons", "paper grain"]) {
      await box.fill(query);
      await box.press("Enter");
      await page.locator(".set-block.is-found, [id^='set-'].is-found").first().waitFor({ timeout: 2_000 });
      const at = await page.evaluate(() => ({
        tall: document.scrollingElement.scrollHeight - innerHeight,
        scrolled: document.scrollingElement.scrollTop,
        bar: document.querySelector(".app-top").getBoundingClientRect().top,
        main: document.querySelector(".app-main").scrollTop,
      }));
      assert(at.tall <= 0 && at.scrolled === 0 && at.bar === 0 && at.main > 0, `${query}: ${JSON.stringify(at)}`);
    }
    await shot("settings-found-low");
  });

  await check("settings: a found block sits 18 px below the top and loses its mark after 1.6 s", async () => {
    await box.fill("this computer");
    await box.press("Enter");
    await found("system").waitFor({ timeout: 1_000 });
    const at = await page.evaluate(() => {
      const area = document.querySelector(".app-main");
      const card = document.getElementById("set-system");
      const max = area.scrollHeight - area.clientHeight;
      return { offset: card.getBoundingClientRect().top - area.getBoundingClientRect().top, top: area.scrollTop, max };
    });
    if (at.top < at.max - 1) assert(Math.abs(at.offset - 18) <= 1, `the block sits ${at.offset} px below the top`);
    else assert(at.offset >= 17, `the block sits ${at.offset} px below the top at the end of the scroll`);
    await page.waitForTimeout(1_300);
    assert(await found("system").count() === 1, "the mark went before 1.3 s");
    await page.waitForTimeout(700);
    assert(await found("system").count() === 0, "the mark stayed past 2 s");
  });

  await check("settings: the finder shows its results, counts them and empties on a press outside", async () => {
    await page.locator(".app-main").evaluate((el) => el.scrollTo(0, 0));
    await box.fill("back");
    await page.getByRole("list", { name: "Matching settings" }).waitFor();
    assert(await page.getByRole("status").filter({ hasText: "8 settings found" }).count() === 1, "no live count");
    await page.waitForTimeout(200);
    await shot("settings-finder");
    await box.fill("zzzq");
    await page.getByText("Nothing matches “zzzq”.").waitFor();
    await bar.click({ position: { x: 4, y: 4 } });
    assert(await box.inputValue() === "zzzq", "a press on the tab bar should keep the box");
    await page.locator("#set-sec-title").click();
    assert(await box.inputValue() === "", "a press outside should empty the box");
  });

  await check("settings: the about pane says updates need the desktop app", async () => {
    await bar.locator('[data-pane="about"]').click();
    await region("About").waitFor();
    await page.getByText("Updates need the desktop app.").waitFor();
    assert(await page.getByRole("button", { name: "Check for updates" }).isDisabled(), "the check should be disabled");
    await page.getByText(/ · browser preview$/).waitFor();
    await page.getByText(/^Vesk draws itself with Chromium \d/).waitFor();
    // Tall enough to show the whole pane, the checks of this computer too.
    await page.setViewportSize({ width: 1320, height: 1240 });
    await page.waitForTimeout(250);
    await shot("settings-about");
    await page.setViewportSize({ width: 1320, height: 850 });
  });
}
