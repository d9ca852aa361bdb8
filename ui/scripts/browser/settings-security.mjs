// Browser checks of the security, lockbox and everyday settings panes against the preview.
import { join } from "node:path";

// A fresh page of the preview knows only its sample master password.
const SAMPLE_MASTER = "vesk-demo";

async function seed(page, baseUrl) {
  await page.goto(baseUrl);
  // A fresh profile has the preview's data only once the page has booted.
  await page.waitForFunction(() => localStorage.getItem("vesk.mock.v1") !== null, null, { timeout: 10_000 });
  await page.evaluate(() => {
    const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
    data.settings.onboarded = true;
    data.settings.currency = "USD";
    data.settings.fxRates = {};
    data.vault.initialized = true;
    localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    localStorage.removeItem("vesk.mock.lock");
  });
  await page.reload();
  await page.locator(".route-view").waitFor({ timeout: 10_000 });
}

async function openPane(page, pane, title) {
  if ((await page.locator('section.route-view[data-view="settings"]').count()) === 0) {
    await page.keyboard.press("Control+,");
    await page.locator('section.route-view[data-view="settings"]').waitFor({ timeout: 10_000 });
  }
  await page.locator(`#set-tab-${pane}`).click();
  await page.locator("#set-sec-title").filter({ hasText: title }).waitFor({ timeout: 10_000 });
}

export async function run({ page, baseUrl, check, assert, results, invoke }) {
  const shot = (name) => page.screenshot({ path: join(results, `settings-${name}.png`) });
  // The line's text names the switch; its own short name is its tooltip.
  const lockSwitch = () => page.getByRole("switch", { name: "Require a password to open Vesk" });
  const config = async () => (await invoke("security_status")).config;

  await check("settings security: the app lock stays off until security_configure takes the password", async () => {
    await seed(page, baseUrl);
    await openPane(page, "security", "Security & privacy");
    assert(await lockSwitch().getAttribute("title") === "App lock", "the switch keeps its own name as its tooltip");
    // A press on the line's text works the switch it is tied to.
    await page.locator("label.set-line-label", { hasText: "Require a password to open Vesk" }).click();
    const dialog = page.getByRole("dialog", { name: "Turn on app lock" });
    await dialog.waitFor({ timeout: 5_000 });
    assert(await lockSwitch().getAttribute("aria-checked") === "false", "the switch moved before the password");
    await dialog.getByLabel("Master password").fill("not the password");
    await dialog.getByRole("button", { name: "Turn on" }).click();
    const alert = dialog.getByRole("alert");
    await alert.filter({ hasText: "That isn't the master password." }).waitFor({ timeout: 5_000 });
    assert(await dialog.isVisible(), "a wrong password closed the prompt");
    assert((await config()).enabled === false, "a wrong password turned the lock on");
    assert(await lockSwitch().getAttribute("aria-checked") === "false", "the switch moved on a wrong password");
    await dialog.getByLabel("Master password").fill(SAMPLE_MASTER);
    await dialog.getByRole("button", { name: "Turn on" }).click();
    await dialog.waitFor({ state: "detached", timeout: 5_000 });
    assert(await lockSwitch().getAttribute("aria-checked") === "true", "the switch did not follow the accepted change");
    assert((await config()).enabled === true, "security_configure did not turn the lock on");
  });

  await check("settings security: Lock when idle shows 120 minutes as two hours, saved without a password", async () => {
    const idle = page.getByLabel("Lock when idle");
    const labels = await idle.locator("option").allTextContents();
    assert(labels.includes("2 hours") && labels.at(-1) === "Never", `idle choices: ${labels.join(", ")}`);
    await idle.selectOption({ label: "2 hours" });
    await page.waitForFunction(() => {
      const el = document.querySelector("#set-security select");
      return el && el.selectedOptions[0]?.textContent === "2 hours";
    }, null, { timeout: 5_000 });
    assert((await config()).idleMinutes === 120, "idleMinutes is not 120");
    await page.locator("#set-sec-title").scrollIntoViewIfNeeded();
    await page.waitForTimeout(300);
    await shot("security");
  });

  await check("settings security: two different PINs are refused in the prompt", async () => {
    await page.getByRole("button", { name: "Set a PIN" }).click();
    const dialog = page.getByRole("dialog", { name: "Quick unlock PIN" });
    await dialog.waitFor({ timeout: 5_000 });
    await dialog.getByLabel("Master password").fill(SAMPLE_MASTER);
    await dialog.getByLabel("New PIN").fill("1234");
    await dialog.getByLabel("PIN again").fill("4321");
    await dialog.getByRole("button", { name: "Set PIN" }).click();
    await dialog.getByRole("alert").filter({ hasText: "The two PINs don't match." }).waitFor({ timeout: 5_000 });
    assert((await invoke("security_status")).pinSet === false, "a PIN was set");
    await page.screenshot({ path: join(results, "settings-security-pin.png") });
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached", timeout: 5_000 });
    await page.locator("#set-security .sec-part").last().scrollIntoViewIfNeeded();
    await page.waitForTimeout(300);
    await shot("security-lower");
  });

  await check("settings lockbox: the selects and the change-password form", async () => {
    await openPane(page, "lockbox", "Lockbox");
    const lockAfter = page.getByLabel("Lock after");
    await lockAfter.selectOption({ label: "Never" });
    for (let i = 0; i < 20 && (await invoke("settings_get")).autoLockMinutes !== 0; i += 1) await page.waitForTimeout(100);
    assert((await invoke("settings_get")).autoLockMinutes === 0, "autoLockMinutes was not saved");
    await lockAfter.selectOption({ label: "10 minutes" });
    await page.getByRole("button", { name: "Change…" }).click();
    await page.getByLabel("Current password").fill(SAMPLE_MASTER);
    await page.getByLabel("New password", { exact: true }).fill("short12");
    await page.getByLabel("New password again").fill("short12");
    assert(await page.getByRole("button", { name: "Change password" }).isDisabled(), "a 7-character password is let through");
    await page.getByLabel("New password", { exact: true }).fill("a much longer pass");
    await page.getByRole("button", { name: "Change password" }).click();
    await page.getByRole("alert").filter({ hasText: "The new passwords don't match." }).waitFor({ timeout: 5_000 });
    await shot("lockbox");
    await page.getByRole("button", { name: "Cancel" }).click();
  });

  await check("settings everyday: the currency is upper-cased and saved on leaving; rates follow their rules", async () => {
    await openPane(page, "everyday", "Everyday");
    const currency = page.getByLabel("Currency", { exact: true });
    await currency.fill("eur");
    assert(await currency.inputValue() === "EUR", `the field shows ${await currency.inputValue()}`);
    assert((await invoke("settings_get")).currency === "USD", "the currency was saved before leaving the field");
    await currency.press("Tab");
    for (let i = 0; i < 20 && (await invoke("settings_get")).currency !== "EUR"; i += 1) await page.waitForTimeout(100);
    assert((await invoke("settings_get")).currency === "EUR", "EUR was not saved on leaving the field");

    const eur = page.getByLabel("EUR per US dollar");
    await eur.fill("0,85");
    await eur.press("Enter");
    await page.getByRole("button", { name: "Built-in rates" }).waitFor({ timeout: 5_000 });
    const rates = (await invoke("settings_get")).fxRates;
    assert(JSON.stringify(rates) === '{"EUR":0.85}', `rates after 0,85: ${JSON.stringify(rates)}`);
    assert(await eur.inputValue() === "0.85", `the rate shows ${await eur.inputValue()}`);
    await page.locator("#set-money").scrollIntoViewIfNeeded();
    await page.waitForTimeout(300);
    await shot("everyday");
    await eur.fill("0");
    await eur.press("Tab");
    await page.getByRole("button", { name: "Built-in rates" }).waitFor({ state: "detached", timeout: 5_000 });
    const after = (await invoke("settings_get")).fxRates;
    assert(JSON.stringify(after) === "{}", `rates after 0: ${JSON.stringify(after)}`);
    await page.locator("#set-keys").scrollIntoViewIfNeeded();
    await page.waitForTimeout(300);
    await shot("everyday-keys");
  });

  // The checks after these start from a preview without the app lock.
  await page.evaluate(() => localStorage.removeItem("vesk.mock.lock"));
}
