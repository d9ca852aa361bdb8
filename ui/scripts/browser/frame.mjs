// Browser checks of the window frame, the lock screen and the command palette
// against the preview.
import { join } from "node:path";

const DATA = "vesk.mock.v1";
const LOCK = "vesk.mock.lock";
const MASTER = "vesk-demo";

async function setLook(page, look, lockEnabled) {
  await page.evaluate(([key, lockKey, change, enabled]) => {
    const data = JSON.parse(localStorage.getItem(key));
    data.settings.onboarded = true;
    data.settings.appearance = { ...(data.settings.appearance ?? {}), ...change };
    localStorage.setItem(key, JSON.stringify(data));
    localStorage.setItem(lockKey, JSON.stringify({ enabled }));
  }, [DATA, LOCK, look, lockEnabled]);
}

async function unlockWithPassword(page) {
  const input = page.getByPlaceholder("Master password");
  await input.fill(MASTER);
  await input.press("Enter");
  await page.getByRole("navigation", { name: "Main" }).waitFor({ timeout: 10_000 });
}

export async function run({ page, baseUrl, check, assert, results, invoke, logs }) {
  await check("frame: the lock screen's field shows one focus ring, its frame's", async () => {
    await page.goto(baseUrl);
    await setLook(page, { sidebar: "full", hiddenNav: [] }, true);
    await page.reload();
    const input = page.getByPlaceholder("Master password");
    await input.waitFor({ timeout: 10_000 });
    await input.focus();
    const rings = await input.evaluate((el) => ({
      outline: getComputedStyle(el).outlineStyle,
      frame: getComputedStyle(el.closest(".f-lock-field")).boxShadow,
    }));
    assert(rings.outline === "none", `the input draws its own ring too: ${rings.outline}`);
    assert(rings.frame !== "none", "the field's frame shows no ring");
    await page.screenshot({ path: join(results, "frame-lock-focus.png") });
    await unlockWithPassword(page);
  });

  await check("frame: the lock screen greets by name and ignores Enter on an empty input", async () => {
    await page.goto(baseUrl);
    await setLook(page, { name: "Ana", sidebar: "full", hiddenNav: [] }, true);
    await page.reload();
    await page.getByRole("heading", { name: "Welcome back, Ana." }).waitFor({ timeout: 10_000 });
    const input = page.getByPlaceholder("Master password");
    await input.press("Enter");
    await page.waitForTimeout(400);
    assert(await page.getByRole("alert").count() === 0, "Enter on an empty input showed an error");
    assert(await page.getByRole("button", { name: "Unlock" }).isDisabled(), "Unlock should be disabled while empty");
    await input.fill("not it");
    await input.press("Enter");
    await page.getByRole("alert").waitFor({ timeout: 5_000 });
    assert(await input.inputValue() === "", "the input should be cleared after a failure");
    await unlockWithPassword(page);
  });

  await check("frame: with a PIN the lock screen opens in PIN mode; the fifth wrong PIN asks for the master password", async () => {
    await invoke("pin_set", { password: MASTER, pin: "2468" });
    await page.keyboard.press("Control+k");
    await page.getByRole("combobox").fill("lock vesk");
    await page.getByRole("option", { name: /Lock Vesk now/ }).waitFor();
    await page.keyboard.press("Enter");
    const pin = page.getByPlaceholder("PIN");
    await pin.waitFor({ timeout: 10_000 });
    assert(await pin.getAttribute("inputmode") === "numeric", "the PIN field should ask for a numeric keyboard");
    await page.getByText("Enter your quick-unlock PIN.").waitFor();
    await page.screenshot({ path: join(results, "frame-lock-pin.png") });
    for (let left = 4; left >= 1; left--) {
      await pin.fill("1111");
      await pin.press("Enter");
      await page.getByRole("alert").filter({ hasText: `That PIN isn't right. ${left} tries left.` }).waitFor({ timeout: 5_000 });
    }
    await pin.fill("1111");
    await pin.press("Enter");
    await page.getByPlaceholder("Master password").waitFor({ timeout: 5_000 });
    await page.getByRole("alert").filter({ hasText: /master password/ }).waitFor();
    assert(await page.getByText("Use my PIN instead").count() === 0, "the dropped PIN should leave no PIN link");
    await unlockWithPassword(page);
  });

  await check("frame: the lockbox count and chip follow the lockbox; no window buttons in the preview", async () => {
    const nav = page.getByRole("navigation", { name: "Main" });
    const lockbox = nav.getByRole("button", { name: /^Lockbox/ }).first();
    await nav.getByText("Lockbox open").waitFor({ timeout: 5_000 });
    assert(/\d/.test(await lockbox.innerText()), "the open lockbox should show its count");
    await page.screenshot({ path: join(results, "frame-sidebar-full.png") });
    await nav.getByText("Lockbox open").click();
    await nav.locator(".f-chip-state", { hasText: "locked" }).waitFor({ timeout: 5_000 });
    assert(!/\d/.test(await nav.locator(".f-nav-link", { hasText: "Lockbox" }).innerText()), "the locked lockbox still shows a count");
    assert(await page.getByRole("button", { name: "Minimize" }).count() === 0, "the preview shows window buttons");
  });

  await check("frame: a lockbox entry's breadcrumb never shows its title", async () => {
    // Unlocking the app opens the lockbox too.
    await page.keyboard.press("Control+k");
    await page.getByRole("combobox").fill("lock vesk");
    await page.getByRole("option", { name: /Lock Vesk now/ }).waitFor();
    await page.keyboard.press("Enter");
    await unlockWithPassword(page);
    await page.getByRole("navigation", { name: "Main" }).getByText("Lockbox open").waitFor({ timeout: 10_000 });
    await page.keyboard.press("Control+k");
    await page.getByRole("combobox").fill("bank");
    await page.getByRole("option", { name: /^Bank/ }).first().click();
    await page.locator('section.route-view[data-view="vault"]').waitFor();
    const crumbs = await page.getByRole("navigation", { name: "Breadcrumbs" }).innerText();
    assert(crumbs.trim() === "Lockbox", `breadcrumbs read ${JSON.stringify(crumbs)}`);
    await page.keyboard.press("Control+k");
    await page.getByRole("combobox").fill("release checklist");
    await page.keyboard.press("Enter");
    await page.locator('section.route-view[data-view="notes"]').waitFor();
    const noteCrumbs = await page.getByRole("navigation", { name: "Breadcrumbs" }).innerText();
    assert(/Notes\s*\/\s*Release checklist/.test(noteCrumbs), `note breadcrumbs read ${JSON.stringify(noteCrumbs)}`);
  });

  await check("frame: hiding claude removes the whole Vada-davu group; icons only keeps pinned items", async () => {
    const vesk = (await invoke("items_list")).find((it) => it.title === "Vesk");
    await invoke("item_update", { id: vesk.id, patch: { data: { ...vesk.data, look: { icon: { kind: "icon", value: "Rocket", bg: "accent" }, title: { color: "accent", weight: "bold" } } } } });
    const extra = await invoke("item_create", { input: { kind: "note", title: "Mise en place", pinned: true, data: { look: { icon: { kind: "emoji", value: "🍳" } } } } });
    await setLook(page, { hiddenNav: ["claude"], sidebar: "compact" }, false);
    await page.reload();
    const nav = page.getByRole("navigation", { name: "Main" });
    await nav.waitFor({ timeout: 10_000 });
    assert(await nav.getByRole("group", { name: "Vada-davu" }).count() === 0, "the Vada-davu group is still there");
    assert(await nav.getByRole("button", { name: /^Skills/ }).count() === 0, "Skills is still there");
    await nav.getByRole("group", { name: "Pinned" }).getByRole("button", { name: "Vesk" }).waitFor();
    const notes = await nav.getByRole("button", { name: /^Notes/ }).getAttribute("title");
    assert(/^Notes \(\d+\)$/.test(notes ?? ""), `the notes tooltip reads ${notes}`);
    await page.screenshot({ path: join(results, "frame-sidebar-compact.png") });
    await invoke("item_update", { id: extra.id, patch: { pinned: false } });
    await setLook(page, { hiddenNav: [], sidebar: "full", mode: "dark" }, false);
    await page.reload();
    await nav.getByRole("group", { name: "Vada-davu" }).getByRole("button", { name: "Skills" }).waitFor({ timeout: 10_000 });
    await nav.getByRole("button", { name: "Switch to light" }).waitFor();
    await page.keyboard.press("Control+k");
    await page.getByRole("combobox").fill("ves");
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(results, "frame-dark.png") });
    await page.keyboard.press("Escape");
    await nav.getByRole("button", { name: "Switch to light" }).click();
    await nav.getByRole("button", { name: "Switch to dark" }).waitFor();
    // The look is saved after a short pause; let it land before the next reload.
    await page.waitForTimeout(700);
  });

  await check("palette: fire shows Fire entries and text hits, and runs a launch", async () => {
    // The word sits past the part of the body the palette scores, so only full-text search finds it.
    const filler = "Prep list for the week: stock, sauces, pastry, herbs and the walk-in. ".repeat(7);
    await invoke("item_create", { input: { kind: "note", title: "Kitchen log", body: `${filler}The oven caught fire during service; check the extractor.` } });
    await page.reload();
    await page.getByRole("navigation", { name: "Main" }).waitFor({ timeout: 10_000 });
    await page.getByRole("button", { name: /Find anything, or fire/ }).click();
    await page.getByRole("dialog", { name: "Command palette" }).waitFor();
    const box = page.getByRole("combobox");
    await box.fill("fire");
    await page.locator(".p-group", { hasText: "Found in text" }).waitFor({ timeout: 5_000 });
    await page.getByRole("option", { name: /^Fire Claude in Vesk/ }).waitFor();
    await page.screenshot({ path: join(results, "palette-fire.png") });
    await page.locator(".p-group", { hasText: "Found in text" }).scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(results, "palette-fire-hits.png") });
    const before = logs.length;
    await page.getByRole("option", { name: /^Fire Claude in Vesk/ }).click();
    await page.getByText("Firing up Claude").waitFor({ timeout: 5_000 });
    assert(logs.slice(before).some((l) => l.includes("[mock] launch_claude")), "the preview did not log the launch");
    assert(await page.getByRole("dialog", { name: "Command palette" }).count() === 0, "the palette should close when an entry runs");
  });

  await check("palette: keys move and stop at the ends, > lists actions, nothing found offers a note", async () => {
    await page.keyboard.press("Control+k");
    const box = page.getByRole("combobox");
    await box.press("ArrowUp");
    assert(await page.locator(".p-row.active").first().innerText().then((t) => t.includes("Welcome") || t.length > 0), "no active row");
    const first = await page.locator(".p-row").first().getAttribute("id");
    assert(first === await page.locator(".p-row.active").getAttribute("id"), "Up should stop at the first row");
    await box.press("ArrowDown");
    assert(await page.locator(".p-row.active").getAttribute("id") === "palette-row-1", "Down should move to row 1");
    await box.fill(">");
    const labels = await page.locator(".p-row .p-label").allInnerTexts();
    assert(labels.length === 50 && labels[0] === "New note", `> shows ${labels.length} rows starting ${labels[0]}`);
    await box.fill("zzqqxx");
    await page.getByText("Nothing by that name.").waitFor();
    await page.getByRole("button", { name: "Start a note called “zzqqxx”" }).waitFor();
    await box.press("Escape");
    assert(await page.getByRole("dialog", { name: "Command palette" }).count() === 0, "Escape should close the palette");
  });
}
