// Browser checks of the backup and launching panes against the preview: "Copy now" waits for a folder,
// exports go out plain or sealed, a cancelled restore sends nothing, and a folder lists its copies.
import { join } from "node:path";
import { freshPreview } from "./freshPreview.mjs";

const FOLDER = "/home/sam/Sync/Vesk backups";

// Answers the next window.prompt with a text of the test's (the preview's stand-in for the file dialogs).
function answerPrompt(page, answer) {
  return new Promise((resolve) => {
    page.once("dialog", async (dialog) => {
      const asked = dialog.message();
      const given = typeof answer === "function" ? answer(dialog.defaultValue()) : answer;
      await dialog.accept(given);
      resolve({ asked, given });
    });
  });
}

// Toasts fade on their own timers; a screenshot waits for them so they cover nothing.
const noToasts = (page) => page.waitForFunction(() => document.querySelectorAll(".w-toast").length === 0, null, { timeout: 10_000 }).catch(() => {});

async function openPane(page, title) {
  await page.getByRole("tab", { name: title }).click();
  await page.locator("#set-sec-title", { hasText: title }).waitFor({ timeout: 10_000 });
}

export async function run({ page, baseUrl, check, assert, results }) {
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  const mockLog = (name) => logs.filter((l) => l.startsWith(`[mock] ${name}`)).map((l) => JSON.parse(l.slice(`[mock] ${name} `.length)));
  const toast = (text) => page.locator(".w-toasts").getByText(text, { exact: true }).first().waitFor({ timeout: 10_000 });

  await check("settings-backup: \"Copy now\" is disabled until a folder is chosen", async () => {
    // The preview plays the platform this program runs on, with no backup folder yet.
    await freshPreview(page, `${baseUrl}?platform=linux`);
    await page.evaluate(() => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      data.settings.backupFolder = null;
      data.settings.backupEncrypted = false;
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    });
    await page.reload();
    await page.locator(".today-view").waitFor({ timeout: 10_000 });
    await page.keyboard.press("Control+,");
    await openPane(page, "Backup");
    const copyNow = page.getByRole("button", { name: "Copy now" });
    assert(await copyNow.isDisabled(), "Copy now is enabled without a folder");
    await page.getByText("Choose a folder above to start keeping copies.").waitFor();
  });

  await check("settings-backup: Keep shows what was saved while the field still has focus", async () => {
    const keep = page.getByLabel("Keep", { exact: true });
    await keep.fill("500");
    assert(await keep.evaluate((el) => el === document.activeElement), "the field kept the focus");
    const shown = await keep.inputValue();
    assert(shown === "200", `Keep shows ${shown} after 500 was typed`);
    // The checks after this one count on the preview's 10.
    await keep.fill("10");
    await keep.blur();
  });

  await check("settings-backup: exports plain with no password and sealed with one", async () => {
    const asked = answerPrompt(page, (name) => `/tmp/${name}`);
    await page.getByRole("button", { name: "Export a backup…" }).click();
    const plain = await asked;
    assert(plain.asked === "Export a backup as", `the prompt asked "${plain.asked}"`);
    assert(/^\/tmp\/vesk-export-\d{8}-\d{4}\.veskbk$/.test(plain.given), `default name ${plain.given}`);
    await toast("Backup saved.");

    const field = page.getByLabel("Backup password");
    await field.fill("correct horse battery");
    await page.getByText("Sealed with the password above.").waitFor();
    const again = answerPrompt(page, "/tmp/sealed.veskbk");
    await page.getByRole("button", { name: "Export a backup…" }).click();
    await again;
    await toast("Sealed backup saved.");
    assert((await field.inputValue()) === "", "the password field kept its text after a sealed export");
    const sent = mockLog("backup_export");
    assert(sent.length === 2 && sent[0].sealed === false && sent[1].sealed === true, `exports sent ${JSON.stringify(sent)}`);
  });

  await check("settings-backup: a cancelled restore confirmation sends nothing", async () => {
    const asked = answerPrompt(page, "/tmp/old.veskbk");
    await page.getByRole("button", { name: "Restore from a backup…" }).click();
    assert((await asked).asked === "Restore from", "the restore prompt");
    const dialog = page.getByRole("dialog", { name: "Restore this backup?" });
    await dialog.waitFor({ timeout: 10_000 });
    await dialog.getByText("Everything in Vesk is replaced by what's in old.veskbk.", { exact: false }).waitFor();
    await dialog.getByRole("button", { name: "Keep it" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.waitForTimeout(300);
    assert(mockLog("backup_restore").length === 0, "backup_restore was sent after a cancel");
  });

  await check("settings-backup: a chosen folder lists its copies, and Copy now adds one", async () => {
    const asked = answerPrompt(page, FOLDER);
    await page.getByRole("button", { name: "Choose a folder…" }).click();
    assert((await asked).asked === "Where to keep copies", "the folder prompt");
    await page.getByText("The last 10 in Vesk backups.").waitFor({ timeout: 10_000 });
    const rows = page.locator(".bk-copy");
    await rows.first().waitFor({ timeout: 10_000 });
    const before = await rows.count();
    assert(before >= 1, "no copies listed");
    const copyNow = page.getByRole("button", { name: "Copy now" });
    assert(!(await copyNow.isDisabled()), "Copy now is still disabled with a folder");
    await copyNow.click();
    await toast("Copy saved.");
    await page.waitForFunction((n) => document.querySelectorAll(".bk-copy").length === n + 1, before, { timeout: 10_000 });
    const first = rows.first();
    const title = await first.locator(".bk-copy-name").getAttribute("title");
    assert(title?.startsWith(FOLDER), `the newest copy's title is ${title}`);
    assert((await first.locator(".bk-copy-age").textContent()) === "just now", "the new copy's age");
    await page.getByRole("button", { name: "Show in Files" }).waitFor();
    await page.locator("#set-keep").scrollIntoViewIfNeeded();
    await noToasts(page);
    await page.screenshot({ path: join(results, "settings-backup.png") });
  });

  await check("settings-backup: the launching pane shows what was found", async () => {
    await openPane(page, "Launching");
    await page.getByText("claude found").waitFor({ timeout: 10_000 });
    await page.getByText("Opens in", { exact: false }).first().waitFor();
    await noToasts(page);
    await page.screenshot({ path: join(results, "settings-launching.png") });
  });
}
