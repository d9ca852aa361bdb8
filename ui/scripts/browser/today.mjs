// Browser checks of the home page and the subscriptions page, against the preview.
import { join } from "node:path";
import { resetPreview } from "./freshPreview.mjs";

export async function run({ page, baseUrl, check, assert, results, invoke }) {
  const shot = (name) => page.screenshot({ path: join(results, `${name}.png`), fullPage: true });
  const today = page.locator(".today-view");
  const switchButton = page.locator(".today-switch-button");
  const openMenu = async () => {
    await switchButton.click();
    await page.getByRole("menu", { name: "Home layout" }).waitFor();
  };
  const pickLayout = async (name) => {
    await openMenu();
    await page.getByRole("menuitemradio", { name }).click();
    await page.waitForTimeout(120);
  };

  await check("today: the service layout shows the preview's data", async () => {
    await resetPreview(page, baseUrl);
    await page.evaluate(() => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      data.settings.onboarded = true;
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    });
    await page.setViewportSize({ width: 1400, height: 1000 });
    await page.reload();
    await today.waitFor({ timeout: 10_000 });
    await page.locator(".today-greeting").waitFor();
    await page.getByRole("heading", { name: "Stations" }).waitFor();
    await page.getByRole("heading", { name: "Due soon" }).waitFor();
    assert(await page.locator(".today-station").count() > 0, "no station rows");
    await page.waitForTimeout(300);
    await shot("today-service");
  });

  await check("today: every service widget off shows a clear counter, and it comes back", async () => {
    await openMenu();
    for (const name of ["Quick note", "Ticket rail", "Stations", "Due soon", "Recent notes"]) {
      await page.getByRole("menuitemcheckbox", { name }).click();
    }
    await page.keyboard.press("Escape");
    await page.getByText("A clear counter.").waitFor();
    await page.getByRole("button", { name: "Bring everything back" }).click();
    await page.getByRole("heading", { name: "Stations" }).waitFor();
    assert(await page.getByText("A clear counter.").count() === 0, "the clear counter stayed");
  });

  await check("today: the layout menu moves in two dimensions and Escape returns the focus", async () => {
    await openMenu();
    const focused = () => page.evaluate(() => document.activeElement?.textContent?.trim() ?? "");
    assert((await focused()) === "Service", `first focus on ${await focused()}`);
    await page.keyboard.press("ArrowRight");
    assert((await focused()) === "Bento", `Right went to ${await focused()}`);
    await page.keyboard.press("ArrowDown");
    assert((await focused()) === "Board", `Down went to ${await focused()}`);
    await page.keyboard.press("ArrowUp");
    assert((await focused()) === "Bento", `Up went to ${await focused()}`);
    await page.keyboard.press("End");
    assert((await focused()) === "More in Settings", `End went to ${await focused()}`);
    await page.keyboard.press("Escape");
    assert(await page.getByRole("menu", { name: "Home layout" }).count() === 0, "the menu stayed open");
    const onButton = await page.evaluate(() => document.activeElement?.classList.contains("today-switch-button"));
    assert(onButton, "the focus did not return to the switch");
  });

  await check("today: bento at full width and focus", async () => {
    await pickLayout("Bento");
    await page.locator(".bento-grid").waitFor();
    const onButton = await page.evaluate(() => document.activeElement?.classList.contains("today-switch-button"));
    assert(onButton, "the new layout's switch did not take the focus");
    const first = await page.locator(".bento-tile").first().getAttribute("data-tile");
    assert(first === "clock", `first tile ${first}`);
    await page.waitForTimeout(300);
    await shot("today-bento");
    await pickLayout("Focus");
    await page.getByText("Pick up where you left off").first().waitFor();
    await shot("today-focus");
    await pickLayout("Timeline");
    await page.locator(".tl-now").waitFor();
    await page.locator(".tl-day").first().waitFor();
    await page.waitForTimeout(200);
    await shot("today-timeline");
    await pickLayout("Service");
  });

  await check("today: a quick note is filed in the inbox", async () => {
    const box = page.getByRole("textbox", { name: "Quick note" });
    await box.fill("Buy coffee beans");
    await box.press("Enter");
    await page.getByText("Filed in Notes under #inbox").waitFor();
    assert((await box.inputValue()) === "", "the box kept its text");
  });

  const blur = () => page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  const activeLabel = () => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? "");

  await check("today: a station with no sessions shows its path, on the service rows and the launcher", async () => {
    // A project whose folder no session ran in.
    await invoke("item_create", { input: { kind: "project", title: "Spice rack", data: { path: "C:\\Users\\sam\\code\\spice-rack", status: "active" } } });
    await page.waitForTimeout(700);
    await page.reload();
    await today.waitFor({ timeout: 10_000 });
    if ((await today.getAttribute("data-layout")) !== "service") await pickLayout("Service");
    const row = page.locator(".today-station", { hasText: "Spice rack" });
    await row.waitFor({ timeout: 5000 }).catch(async (error) => { await shot("today-spice-missing"); throw error; });
    await page.waitForTimeout(300);
    const sub = (await row.locator(".today-station-sub").textContent())?.trim();
    assert(sub === "C:\\Users\\sam\\code\\spice-rack", `the row reads ${sub}`);
    const busy = (await page.locator(".today-station", { hasText: "Tide API" }).locator(".today-station-sub").textContent()) ?? "";
    assert(/^\d+ tickets? · last /.test(busy), `a station with sessions reads ${busy}`);
  });

  await check("today: the launcher takes three letters typed with nothing focused", async () => {
    await pickLayout("Launcher");
    const field = page.getByRole("textbox", { name: "Search projects, folders and actions" });
    await field.waitFor();
    await page.getByRole("heading", { name: "Pantry shelves" }).waitFor();
    const spice = page.locator(".ln-tile", { hasText: "Spice rack" });
    assert((await spice.locator(".ln-tile-sub").textContent())?.includes("spice-rack"), "the station tile hides its path");
    await blur();
    await page.waitForTimeout(300);
    await shot("today-launcher");
    await page.keyboard.type("tid");
    assert((await field.inputValue()) === "tid", `the search holds ${await field.inputValue()}`);
    assert(await field.evaluate((el) => el === document.activeElement), "the search field has no focus");
    await page.getByRole("heading", { name: "Best matches" }).waitFor();
    const titles = await page.locator(".ln-tile-title").allTextContents();
    assert(titles[0] === "Tide API", `best match ${titles[0]}`);
    assert(titles[titles.length - 1] === "New note “tid”", `last tile ${titles[titles.length - 1]}`);
    const live = await page.locator(".ln-live").textContent();
    assert(live === `${titles.length - 1} matches. Enter to open the station: Tide API.`, `live region: ${live}`);
    await shot("today-launcher-search");
  });

  await check("today: launcher keys move between the field and the tiles", async () => {
    const field = page.getByRole("textbox", { name: "Search projects, folders and actions" });
    await page.keyboard.press("ArrowDown");
    assert((await activeLabel()).startsWith("Tide API, "), `Down went to ${await activeLabel()}`);
    await page.keyboard.press("ArrowUp");
    assert(await field.evaluate((el) => el === document.activeElement), "Up from the top row left the field unfocused");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Backspace");
    assert((await field.inputValue()) === "ti", `Backspace on a tile left ${await field.inputValue()}`);
    await page.keyboard.press("Escape");
    assert((await field.inputValue()) === "", "Escape kept the text");
    await page.getByRole("heading", { name: "Stations" }).waitFor();
    // A folder tile: Ctrl Enter fires Claude there, Enter shows it in the file manager.
    const folder = page.getByRole("button", { name: /^Downloads, .*Enter to open it in Explorer, Control Enter to fire Claude\.$/ });
    await folder.focus();
    await page.keyboard.press("Control+Enter");
    await page.getByText("Firing up Claude").waitFor();
    await folder.focus();
    await page.keyboard.press("Enter");
    await page.waitForTimeout(300);
    assert(await today.count() === 1, "Enter on a folder tile left the home");
    assert(await page.locator(".w-toast.tone-error").count() === 0, "Enter on a folder tile failed");
    await blur();
    await page.keyboard.type("zqxv");
    await page.getByRole("heading", { name: "Nothing called “zqxv”" }).waitFor();
    await page.keyboard.press("Enter");
    const note = page.locator('section.route-view[data-view="notes"]');
    await note.waitFor({ timeout: 5000 });
    await page.keyboard.press("Escape");
    await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
    await page.keyboard.press("Control+1");
    await today.waitFor();
  });

  await check("today: the board moves a card to archived and Undo brings it back", async () => {
    await pickLayout("Board");
    const paused = page.getByRole("region", { name: "Paused" });
    const card = paused.locator(".board-card", { hasText: "Tide API" });
    await card.waitFor();
    const line = (await page.locator(".today-board .today-line").textContent()) ?? "";
    assert(/^\d+ stations on the board · \d+ active · 1 paused · 1 shipped$/.test(line), `board line: ${line}`);
    await page.getByRole("region", { name: "Due soon" }).waitFor();
    await page.waitForTimeout(300);
    await shot("today-board");
    await page.getByRole("combobox", { name: "Status of Tide API" }).selectOption("archived");
    await page.getByText("Archived Tide API. It's still in Projects.").waitFor();
    await card.waitFor({ state: "detached" });
    assert(await paused.getByText("Nothing on the back burner.").count() === 1, "the empty column has no text");
    await page.locator(".w-toast", { hasText: "Archived Tide API" }).getByRole("button", { name: "Undo" }).click();
    await card.waitFor();
    await page.getByRole("combobox", { name: "Status of Vesk" }).selectOption("shipped");
    await page.getByText("Moved Vesk to Shipped").waitFor();
    await page.getByRole("region", { name: "Shipped" }).locator(".board-card", { hasText: "Vesk" }).waitFor();
    await page.locator(".w-toast", { hasText: "Moved Vesk" }).getByRole("button", { name: "Undo" }).click();
    await page.getByRole("region", { name: "Active" }).locator(".board-card", { hasText: "Vesk" }).waitFor();
    await pickLayout("Service");
  });

  const subs = page.locator(".subs-view");
  const openSubs = async () => {
    await page.keyboard.press("Escape");
    await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
    await page.keyboard.press("Control+6");
    await subs.waitFor({ timeout: 5000 });
  };

  await check("subs: the page shows totals, the twelve months and the calendar", async () => {
    await openSubs();
    await page.locator(".subs-figure-label", { hasText: "A month" }).waitFor();
    await page.getByRole("heading", { name: "Next twelve months" }).waitFor();
    await page.getByRole("heading", { name: /Renewal calendar/ }).waitFor();
    const stopped = page.getByRole("region", { name: "Paused & cancelled" });
    await stopped.getByText("Music").waitFor();
    assert(await stopped.locator(".w-stamp", { hasText: "cancelled" }).count() === 1, "no cancelled stamp");
    assert(await stopped.getByText("No date").count() === 0, "a stopped row shows a date part");
    await page.waitForTimeout(200);
    await shot("subs-page");
  });

  await check("subs: 12,5 is read as 12.5, and a text that is no amount keeps Save disabled", async () => {
    await page.locator(".subs-row", { hasText: "Cloud storage" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.waitFor();
    const amount = dialog.getByLabel("Amount");
    await amount.fill("12,5");
    assert(!(await dialog.getByRole("button", { name: "Save" }).isDisabled()), "Save is disabled for 12,5");
    await amount.fill("12 and a half");
    assert(await dialog.getByRole("button", { name: "Save" }).isDisabled(), "Save is enabled for a text that is no amount");
    await amount.fill("12.5");
    assert(!(await dialog.getByRole("button", { name: "Save" }).isDisabled()), "Save is disabled for 12.5");
    // The dialog rises and fades in; the picture waits for it to settle.
    await page.waitForTimeout(300);
    await shot("subs-editor");
    await dialog.getByRole("button", { name: "Cancel" }).click();
  });

  await check("subs: clearing Cancel by removes the reminder after saving", async () => {
    await page.locator(".subs-row", { hasText: "Cloud storage" }).click();
    let dialog = page.getByRole("dialog");
    const soon = await page.evaluate(() => {
      const d = new Date(); d.setDate(d.getDate() + 2);
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
    });
    await dialog.getByLabel("Cancel by").fill(soon);
    await dialog.getByRole("button", { name: "Save" }).click();
    await dialog.waitFor({ state: "detached" });
    const reminder = page.locator(".subs-totals .subs-reminder");
    await reminder.getByText("Cloud storage").waitFor();
    await page.locator(".subs-row", { hasText: "Cloud storage" }).click();
    dialog = page.getByRole("dialog");
    await dialog.getByLabel("Cancel by").fill("");
    // Left empty, the date draws nothing rather than a greyed stand-in date.
    await dialog.getByLabel("Name").focus();
    const ink = await dialog.getByLabel("Cancel by").evaluate((el) => getComputedStyle(el).color);
    assert(ink === "rgba(0, 0, 0, 0)", `an empty Cancel by is drawn in ${ink}`);
    await dialog.getByLabel("Cancel by").focus();
    const editing = await dialog.getByLabel("Cancel by").evaluate((el) => getComputedStyle(el).color);
    assert(editing !== "rgba(0, 0, 0, 0)", "the focused field stays hidden");
    await dialog.getByRole("button", { name: "Save" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.waitForTimeout(200);
    assert(await reminder.count() === 0, "the reminder stayed after clearing");
    await page.reload();
    await subs.waitFor({ timeout: 10_000 }).catch(() => {});
  });

  await check("today: pinned lines show subtitles, an added entry keeps its heading, the quick note shows its placeholder at 900 px", async () => {
    await resetPreview(page, baseUrl);
    await page.evaluate(() => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      const now = Date.now();
      const made = (n, kind, title, more = {}) => ({
        id: `7d${String(n).padStart(30, "0")}`, kind, title, body: "", data: {}, tags: [], pinned: false, archived: false,
        createdAt: now - n * 60_000, updatedAt: now - n * 60_000, deletedAt: 0, locked: false, ...more,
      });
      const long = "A rather long note title that goes on for quite a while";
      data.settings.onboarded = true;
      data.items = data.items.map((it) => ({ ...it, pinned: false }));
      data.items.unshift(
        made(1, "note", `${long} one`, { pinned: true }),
        made(2, "note", `${long} two`),
        made(3, "note", `${long} three`),
        made(4, "note", `${long} four`),
        made(5, "subscription", "Radio pass", { pinned: true, data: { amount: 9.5, currency: "EUR", cycle: "monthly" } }),
      );
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    });
    await page.setViewportSize({ width: 1400, height: 1000 });
    await page.reload();
    await today.waitFor({ timeout: 10_000 });
    await pickLayout("Bento");
    const lines = page.locator(".today-item-line");
    await lines.first().waitFor();
    const subs = await lines.evaluateAll((ls) => ls.map((l) => [l.querySelector(".today-item-title").textContent, l.querySelector(".today-item-sub").textContent]));
    const sub = (title) => subs.find(([t]) => t.startsWith(title))?.[1] ?? "";
    assert(/^Edited /.test(sub("A rather long")) && /monthly/.test(sub("Radio pass")), `pinned subtitles ${JSON.stringify(subs)}`);
    await pickLayout("Timeline");
    const added = page.locator(".tl-entry.tl-added", { hasText: /Added \d+ notes/ }).first();
    await added.waitFor();
    const heading = await added.locator(".tl-title").evaluate((el) => [el.scrollWidth, el.clientWidth, el.textContent]);
    const titles = await added.locator(".tl-sub").evaluate((el) => [el.scrollWidth, el.clientWidth]);
    await shot("today-timeline-added");
    assert(heading[1] > 0 && heading[0] <= heading[1], `the heading ${heading[2]} is cut: ${heading}`);
    assert(titles[0] > titles[1], `the titles should give way with an ellipsis: ${titles}`);
    await page.setViewportSize({ width: 900, height: 800 });
    for (const layout of ["Service", "Bento", "Focus"]) {
      await pickLayout(layout);
      const box = page.getByRole("textbox", { name: "Quick note" });
      if (await box.count() === 0) continue;
      const room = await box.evaluate((el) => {
        const cs = getComputedStyle(el);
        const c = document.createElement("canvas").getContext("2d");
        c.font = `${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
        return el.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight) - c.measureText(el.placeholder).width;
      });
      assert(room >= 0, `${layout}: the placeholder is ${-room} px too wide`);
    }
    await shot("today-900");
    await page.setViewportSize({ width: 1320, height: 850 });
    await pickLayout("Service");
  });
}
