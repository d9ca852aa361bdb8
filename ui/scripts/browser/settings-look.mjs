// Browser checks of the look panes and Advanced against the preview: colours follow a pick, the reset
// link and its Undo, the custom CSS field's Clear, Undo and Insert, and screenshots of the panes.
import { join } from "node:path";
import { storeLook } from "./freshPreview.mjs";

async function openSettings(page, baseUrl, appearance = {}) {
  await page.goto(baseUrl);
  await page.waitForFunction(() => localStorage.getItem("vesk.mock.v1") !== null, null, { timeout: 10_000 });
  await storeLook(page, appearance);
  await page.reload();
  await page.locator(".app-layout").waitFor({ timeout: 10_000 });
  await page.keyboard.press("Control+Comma");
  await page.getByRole("tablist", { name: "Settings sections" }).waitFor({ timeout: 10_000 });
}

async function openPane(page, name) {
  await page.getByRole("tab", { name }).click();
  await page.getByRole("region", { name }).waitFor();
}

/** Scrolls the view to the page's top, or a block to the top of the view. */
async function top(page, block) {
  if (block) {
    await page.evaluate((id) => {
      const main = document.querySelector(".app-main");
      const el = document.getElementById(id);
      main.scrollTop += el.getBoundingClientRect().top - main.getBoundingClientRect().top - 18;
    }, `set-${block}`);
    await page.waitForTimeout(400);
    return;
  }
  await page.evaluate(() => { document.querySelector(".app-main").scrollTop = 0; });
  await page.waitForTimeout(400);
}

const rootVar = (page, name) => page.evaluate((n) => document.documentElement.style.getPropertyValue(n), name);
const toast = (page, text) => page.locator(".w-toast, [role=status]").filter({ hasText: text }).first();

export async function run({ page, baseUrl, check, assert, results }) {
  await check("settings look: picking a theme changes the page's colours, with the live preview", async () => {
    await openSettings(page, baseUrl, { mode: "light" });
    await openPane(page, "Appearance");
    const before = await rootVar(page, "--bg");
    await page.locator("#set-theme").getByText("Midnight", { exact: true }).click();
    await page.waitForFunction((b) => document.documentElement.style.getPropertyValue("--bg") !== b, before, { timeout: 3000 });
    assert((await rootVar(page, "--bg")) === "#eef0f7", `midnight light bg: ${await rootVar(page, "--bg")}`);
    assert(await page.getByRole("img", { name: /Live preview/ }).isVisible(), "no live preview");
    await top(page);
    await page.screenshot({ path: join(results, "settings-look-appearance.png") });
  });

  await check("settings look: the reset link shows after a change, brings the shipped look back, and Undo restores it", async () => {
    const link = page.getByRole("button", { name: "Reset colours and fonts" });
    await link.click();
    await page.waitForFunction(() => document.documentElement.style.getPropertyValue("--bg") === "#f4efe6", null, { timeout: 3000 });
    await link.waitFor({ state: "detached", timeout: 3000 });
    const note = toast(page, "Colours and fonts back to how Vesk ships.");
    await note.getByRole("button", { name: "Undo" }).click();
    await page.waitForFunction(() => document.documentElement.style.getPropertyValue("--bg") === "#eef0f7", null, { timeout: 3000 });
    await link.waitFor({ timeout: 3000 });
  });

  await check("settings look: the name greets on the live preview", async () => {
    const field = page.getByRole("textbox", { name: "Your name" });
    await field.fill("Ana");
    await field.press("Enter");
    await page.locator(".set-greeting-sample").filter({ hasText: ", Ana." }).waitFor({ timeout: 3000 });
    await page.getByRole("img", { name: /Live preview/ }).getByText(/, Ana\./).waitFor({ timeout: 3000 });
  });

  await check("settings look: the glass pane over the aurora", async () => {
    await openSettings(page, baseUrl, {
      theme: "glasshouse", mode: "dark", surface: "glass", rendering: "quality",
      glass: { blur: 22, opacity: 0.55, sheen: 0.55, edge: 0.7 }, background: { kind: "aurora", intensity: 0.75 },
    });
    await openPane(page, "Glass & background");
    await page.locator("#set-window").getByText("Title bar", { exact: true }).first().waitFor();
    assert(await page.getByRole("button", { name: "Reset glass and background" }).isVisible(), "no reset link for the glass");
    await top(page);
    await page.screenshot({ path: join(results, "settings-look-glass.png") });
    await top(page, "window");
    await page.screenshot({ path: join(results, "settings-look-glass-window.png") });
  });

  await check("settings look: the home and layout panes", async () => {
    await openSettings(page, baseUrl, { mode: "light" });
    await openPane(page, "Home");
    await page.getByText("4 more for other layouts").click();
    await top(page, "widgets");
    await page.screenshot({ path: join(results, "settings-look-home.png") });
    await openPane(page, "Layout & motion");
    await top(page, "feel");
    await page.screenshot({ path: join(results, "settings-look-layout.png") });
  });

  const area = () => page.getByRole("textbox", { name: "Your CSS" });
  const customCss = () => page.evaluate(() => document.getElementById("vesk-custom-css")?.textContent ?? null);

  await check("settings look: custom CSS applies, Clear takes it away and Undo brings the text back", async () => {
    await openPane(page, "Advanced");
    const css = "body { outline: 3px solid rgb(1, 2, 3); }";
    await area().fill(css);
    await page.waitForFunction((t) => document.getElementById("vesk-custom-css")?.textContent === t, css, { timeout: 3000 });
    await page.getByText(`1 line · ${css.length} / 20,000`).waitFor();
    await page.getByRole("button", { name: "Clear", exact: true }).click();
    assert((await area().inputValue()) === "", "the field is not empty");
    await page.waitForFunction(() => !document.getElementById("vesk-custom-css"), null, { timeout: 3000 });
    await toast(page, "Custom CSS cleared.").getByRole("button", { name: "Undo" }).click();
    await page.waitForFunction((t) => document.getElementById("vesk-custom-css")?.textContent === t, css, { timeout: 3000 });
    assert((await area().inputValue()) === css, `after Undo: ${await area().inputValue()}`);
  });

  await check("settings look: Insert puts var(--accent) at the cursor", async () => {
    await area().fill("a { color: ; }");
    await area().evaluate((el) => el.setSelectionRange(11, 11));
    await page.getByRole("button", { name: "Insert var(--accent)" }).click();
    assert((await area().inputValue()) === "a { color: var(--accent); }", `after Insert: ${await area().inputValue()}`);
    const caret = await area().evaluate((el) => [el.selectionStart, el.selectionEnd, document.activeElement === el]);
    assert(caret[0] === 24 && caret[1] === 24 && caret[2], `caret ${caret}`);
    await page.keyboard.type("; border: 0");
    await page.waitForFunction(() => document.getElementById("vesk-custom-css")?.textContent === "a { color: var(--accent); border: 0; }", null, { timeout: 3000 });
    assert((await customCss()) !== null, "no style element");
    await top(page);
    await page.screenshot({ path: join(results, "settings-look-advanced.png") });
    await top(page, "share");
    await page.screenshot({ path: join(results, "settings-look-advanced-start-over.png") });
    await area().fill("");
    await area().blur();
  });
}
