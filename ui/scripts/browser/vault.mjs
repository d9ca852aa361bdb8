// Browser checks of the lockbox view, its import and the quick-access window, against the preview.
import { join } from "node:path";

const MASTER = "river-stone-lantern-42";
// A fresh page of the preview knows only its sample master password.
const SAMPLE_MASTER = "vesk-demo";
const IMPORT_CSV = [
  "name,url,username,password,note",
  "Router again,http://192.168.1.1,admin,mail-pass-1,",
  "Shop,https://www.shop.example/cart,me@shop.example,shop-pass-9,",
  "Shop twin,https://shop.example,ME@shop.example,shop-pass-9,",
  "Wiki,https://wiki.example,wiki-user,,\"line one, with comma\nline two\"",
].join("\n");

export async function run({ context, page, baseUrl, check, assert, results }) {
  const shot = (p, name) => p.screenshot({ path: join(results, `vault-${name}.png`) });
  const text = (t, p = page) => p.getByText(t, { exact: true }).first();

  await check("lockbox: setup refuses a short and a mismatched password, then seals", async () => {
    await page.goto(baseUrl);
    await page.evaluate(() => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      data.settings.onboarded = true;
      data.vault.initialized = false;
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
      localStorage.removeItem("vesk.mock.lock");
    });
    await page.reload();
    await page.locator(".route-view").waitFor({ timeout: 10_000 });
    await page.keyboard.press("Control+5");
    await text("Set a master password.").waitFor({ timeout: 10_000 });
    await page.getByLabel("Master password").fill("short");
    await page.getByLabel("Once more").fill("short");
    await page.getByRole("button", { name: "Seal the lockbox" }).click();
    await text("Use at least 8 characters.").waitFor({ timeout: 5_000 });
    await page.getByLabel("Master password").fill(MASTER);
    await page.getByLabel("Once more").fill(`${MASTER}!`);
    await page.getByRole("button", { name: "Seal the lockbox" }).click();
    await text("The two passwords don't match.").waitFor({ timeout: 5_000 });
    await page.getByLabel("Once more").fill(MASTER);
    await page.getByRole("button", { name: "Seal the lockbox" }).click();
    await page.getByRole("listbox", { name: "Logins" }).waitFor({ timeout: 10_000 });
  });

  await check("lockbox: locks and opens again with the master password", async () => {
    await page.getByRole("button", { name: "Lock now" }).click();
    await text("The lockbox is shut.").waitFor({ timeout: 5_000 });
    await page.getByLabel("Master password").fill("not it at all");
    await page.getByRole("button", { name: "Open lockbox" }).click();
    await text("That isn't the master password.").waitFor({ timeout: 5_000 });
    await page.getByLabel("Master password").fill(MASTER);
    await page.getByRole("button", { name: "Open lockbox" }).click();
    await page.getByRole("listbox", { name: "Logins" }).waitFor({ timeout: 10_000 });
  });

  await check("lockbox: the split view shows health marks and a running code", async () => {
    await page.getByRole("option", { name: /Bank/ }).click();
    await page.locator(".totp-digits").filter({ hasText: /^\d{3} \d{3}$/ }).waitFor({ timeout: 5_000 });
    const marks = await page.getByRole("img", { name: "Needs attention" }).count();
    assert(marks >= 2, `expected health dots on the reused logins, saw ${marks}`);
    await shot(page, "split");
    await page.getByRole("button", { name: "Show password" }).click();
    await text("correct horse battery").waitFor({ timeout: 5_000 });
    await page.getByRole("button", { name: "Hide password" }).click();
    await page.getByRole("option", { name: /Mail/ }).click();
    await text("Same password as 1 other login").waitFor({ timeout: 5_000 });
  });

  await check("lockbox: the detail links things through the shared Used by section", async () => {
    const detail = page.locator(".vault-detail");
    const used = detail.locator(".w-linked");
    assert((await used.locator("h2").textContent()).startsWith("Used by"), "the section is titled Used by");
    assert(await detail.locator(".vault-detail-head .w-site-icon .vault-monogram.big").count() === 1, "the head's icon falls back to the monogram");
    await used.getByRole("button", { name: "Link something" }).click();
    const picker = page.getByRole("dialog", { name: "Link something" });
    await picker.waitFor({ timeout: 5_000 });
    await picker.locator(".w-pick-row, [role=option]").first().click();
    await picker.waitFor({ state: "detached", timeout: 5_000 });
    await used.locator(".w-linked-row").first().waitFor({ timeout: 5_000 });
    await shot(page, "detail-used-by");
  });

  await check("lockbox: the editor opens with the generator", async () => {
    await page.getByRole("button", { name: "New", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "New login" });
    await dialog.waitFor({ timeout: 5_000 });
    const generated = await page.getByTestId("generated").textContent();
    assert(generated && generated.length === 20, `generated ${generated}`);
    await dialog.getByLabel("Name", { exact: true }).fill("Example");
    await page.getByRole("button", { name: "Use this" }).click();
    const typed = await page.locator("#vault-editor-password").inputValue();
    assert(typed === generated, "Use this did not fill the password");
    await page.getByRole("button", { name: "Generate" }).click();
    await page.getByPlaceholder("Paste the otpauth:// link or the secret key").fill("not base32 !!");
    await text("That doesn't look like a one-time code secret. Paste the otpauth:// link or the base32 key.").waitFor({ timeout: 5_000 });
    assert(await page.getByRole("button", { name: "Lock it away" }).isDisabled(), "saving should be blocked");
    await page.getByPlaceholder("Paste the otpauth:// link or the secret key").fill("");
    await shot(page, "editor");
    await page.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached", timeout: 5_000 });
  });

  await check("lockbox: 40 Tabs stay in the editor, Escape closes it and focus goes back to New", async () => {
    const opener = page.getByRole("button", { name: "New", exact: true });
    await opener.click();
    const dialog = page.getByRole("dialog", { name: "New login" });
    await dialog.waitFor({ timeout: 5_000 });
    await page.waitForTimeout(100);
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press(i % 3 === 2 ? "Shift+Tab" : "Tab");
      const inside = await dialog.evaluate((el) => el.contains(document.activeElement));
      assert(inside, `Tab ${i + 1} left the editor for ${await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 80))}`);
    }
    await page.locator("body").press("Escape");
    await dialog.waitFor({ state: "detached", timeout: 5_000 });
    assert(await opener.evaluate((el) => el === document.activeElement), "focus did not go back to New");
  });

  await check("lockbox: a CSV import goes through preview to done", async () => {
    await page.getByRole("button", { name: "Import passwords" }).click();
    await text("How to export").waitFor({ timeout: 5_000 });
    await page.getByTestId("import-file").setInputFiles({ name: "export.csv", mimeType: "text/csv", buffer: Buffer.from(IMPORT_CSV) });
    await text("Import from Chrome, Edge or Brave").waitFor({ timeout: 5_000 });
    await text("Skip 1 already in the lockbox and 1 repeated in this file").waitFor({ timeout: 5_000 });
    assert((await page.locator(".import-stamp").count()) === 2, "two rows should be stamped dupe");
    await shot(page, "import-preview");
    await page.getByRole("button", { name: "Import 2" }).click();
    await text("Imported").waitFor({ timeout: 5_000 });
    await text("2 entries locked away.").waitFor({ timeout: 5_000 });
    await text("2 skipped (duplicates, unticked types or empty rows).").waitFor({ timeout: 5_000 });
    await page.getByText("The export file still holds every password in plain text.").waitFor({ timeout: 5_000 });
    await shot(page, "import-done");
    await page.getByRole("button", { name: "Done" }).click();
    await page.getByRole("option", { name: /Wiki/ }).waitFor({ timeout: 5_000 });
  });

  await check("quick access: unlocks, finds a login, copies its password and hides", async () => {
    const quick = await context.newPage();
    await quick.setViewportSize({ width: 620, height: 460 });
    const errors = [];
    quick.on("pageerror", (e) => errors.push(e.message));
    try {
      await quick.goto(`${baseUrl}?quick`);
      await text("The lockbox is shut.", quick).waitFor({ timeout: 10_000 });
      await quick.keyboard.type(SAMPLE_MASTER);
      await quick.keyboard.press("Enter");
      await quick.getByRole("listbox", { name: "Logins" }).waitFor({ timeout: 10_000 });
      await quick.keyboard.type("zzzqqq");
      await text("No login by that name.", quick).waitFor({ timeout: 5_000 });
      await quick.getByLabel("Find a login").fill("bank");
      await quick.locator(".quick-row.selected").filter({ hasText: "Bank" }).first().waitFor({ timeout: 5_000 });
      await quick.getByLabel("Find a login").fill("");
      await shot(quick, "quick");
      await quick.getByLabel("Find a login").fill("bank");
      await quick.keyboard.press("Enter");
      await text("Password copied · clears in 30s", quick).waitFor({ timeout: 5_000 });
      await quick.getByRole("status").waitFor({ state: "detached", timeout: 5_000 });
      assert(errors.length === 0, errors.join("\n"));
    } finally {
      await quick.close();
    }
  });
}
