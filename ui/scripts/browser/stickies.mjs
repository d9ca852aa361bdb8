// Browser checks of the sticky board and window, the folders page, the bin, the keyboard card, the
// screen guard and folder drop.
import { join } from "node:path";
import { run as folderDropChecks } from "./folderdrop.mjs";
import { resetPreview } from "./freshPreview.mjs";

const DAY = 86_400_000;
const sid = (n) => `571c${String(n).padStart(28, "0")}`;

function item(n, kind, title, extra = {}) {
  const now = Date.now();
  return {
    id: sid(n), kind, title, body: "", data: {}, tags: [], pinned: false, archived: false,
    createdAt: now - DAY + n, updatedAt: now - n * 60_000, deletedAt: 0, locked: false, ...extra,
  };
}

function fixture() {
  return [
    item(1, "sticky", "Standup", { body: "Demo the board", data: { color: "peach", collapsed: false, onTop: true }, pinned: true }),
    item(2, "sticky", "", { body: "Buy oat milk\nand bread", data: { color: "sky", collapsed: true, onTop: true } }),
    item(3, "sticky", "Ship it", { body: "Tag the release on Friday", data: { color: "rose", collapsed: false, onTop: true } }),
    item(4, "folder", "Old invoices", { data: { path: "/nowhere/old-invoices" } }),
  ];
}

export async function run({ page, baseUrl, check, assert, results, invoke }) {
  const shot = (p, name) => p.screenshot({ path: join(results, `${name}.png`) });
  const seed = async (extra = []) => {
    await resetPreview(page, baseUrl);
    await page.evaluate((items) => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      data.settings.onboarded = true;
      data.items = [...items, ...data.items];
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    }, [...fixture(), ...extra]);
    await page.reload();
    await page.locator("#main").waitFor({ timeout: 10_000 });
  };
  const chord = async (letter) => {
    await page.locator("body").click({ position: { x: 5, y: 400 } }).catch(() => {});
    await page.keyboard.press("g");
    await page.keyboard.press(letter);
  };

  await check("stickies: the board shows colours, a collapsed peek and the colour filter", async () => {
    await seed();
    await chord("s");
    await page.locator(".stickies-board").waitFor({ timeout: 10_000 });
    const cards = page.locator(".stickies-board .sticky-card");
    assert(await cards.count() >= 4, "the board shows the notes");
    assert(await page.locator('.sticky-card[data-id="' + sid(1) + '"]').evaluate((el) => el === el.parentElement.firstElementChild), "the pinned note comes first");
    const peek = await page.locator(`.sticky-card[data-id="${sid(2)}"] .sticky-peek`).textContent();
    assert(peek === "Buy oat milk", `the collapsed note's peek: ${peek}`);
    assert(await page.locator(".stickies-filters .sticky-swatch").count() >= 2, "colour swatches with several colours");
    await page.locator('.stickies-filters .sticky-swatch[data-color="rose"]').click();
    assert(await cards.count() === 1, "the rose filter leaves one note");
    await page.locator('.stickies-filters .sticky-swatch[data-color="rose"]').click();
    await shot(page, "stickies-board");
  });

  await check("stickies: one colour in use shows no swatches", async () => {
    await page.evaluate(() => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      data.items = data.items.filter((i) => i.kind !== "sticky");
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    });
    await page.reload();
    await page.locator("#main").waitFor();
    await chord("s");
    await page.getByText("Nothing stuck up yet.").waitFor({ timeout: 5000 });
    await page.getByRole("button", { name: "New sticky" }).first().click();
    await page.locator(".stickies-board .sticky-card").waitFor();
    assert(await page.locator(".stickies-filters .sticky-swatch").count() === 0, "no swatches with one colour");
    const color = await page.locator(".stickies-board .sticky-card").getAttribute("data-color");
    assert(color === "butter", `the first sticky is butter: ${color}`);
  });

  await check("stickies: a note popped out is edited in its own window", async () => {
    await seed();
    await chord("s");
    const card = page.locator(`.sticky-card[data-id="${sid(3)}"]`);
    await card.waitFor({ timeout: 10_000 });
    const [popup] = await Promise.all([
      page.context().waitForEvent("page"),
      card.getByRole("button", { name: "Open in its own window" }).click(),
    ]);
    await popup.waitForLoadState();
    assert(popup.url().includes(`?sticky=${sid(3)}`), `the window's address: ${popup.url()}`);
    const body = popup.locator(".sticky-window .sticky-body");
    await body.waitFor({ timeout: 10_000 });
    await body.fill("Tag the release on Thursday");
    await popup.waitForTimeout(600);
    const stored = await popup.evaluate((id) => JSON.parse(localStorage.getItem("vesk.mock.v1")).items.find((i) => i.id === id), sid(3));
    assert(stored.body === "Tag the release on Thursday", `the window's edit is saved: ${stored.body}`);
    await shot(popup, "stickies-window");
    // Floating and pinning to the sidebar are two meanings: two glyphs, also in the same state.
    await popup.locator(".sticky-window").getByRole("button", { name: "Pin", exact: true }).click();
    const glyphs = await popup.evaluate(() => [
      document.querySelector('.sticky-grip .sticky-tool[aria-pressed="true"] svg')?.innerHTML,
      document.querySelector('.sticky-card .sticky-tool[aria-pressed="true"] svg')?.innerHTML,
    ]);
    assert(glyphs[0] && glyphs[1] && glyphs[0] !== glyphs[1], "the float toggle and Pin share a glyph");
    await page.reload();
    await chord("s");
    const shown = await page.locator(`.sticky-card[data-id="${sid(3)}"] .sticky-body`).inputValue();
    assert(shown === "Tag the release on Thursday", "the board follows the window");
    // The lock event, as the native side sends it, turns the shown note to the locked screen.
    await popup.evaluate(() => window.veskPreview.emit("vesk://app-locked"));
    await popup.getByText("Vesk is locked.").waitFor({ timeout: 5000 });
    assert(await popup.locator(".sticky-window .sticky-body").count() === 0, "the note stays shown while locked");
    await popup.reload();
    await body.waitFor({ timeout: 10_000 });

    await page.locator(`.sticky-card[data-id="${sid(3)}"]`).getByRole("button", { name: "Move to the bin" }).click();
    await page.getByText("Moved to the bin.").waitFor();
    await popup.reload();
    await popup.getByText("This note is gone.").waitFor({ timeout: 5000 });
    await page.evaluate(() => localStorage.setItem("vesk.mock.lock", JSON.stringify({ enabled: true })));
    await popup.reload();
    await popup.getByText("Vesk is locked.").waitFor({ timeout: 5000 });
    await page.evaluate(() => localStorage.removeItem("vesk.mock.lock"));
    await popup.close();
  });

  await check("folders: a missing folder shows Missing and no launch buttons", async () => {
    await seed();
    await page.keyboard.press("Control+4");
    const missing = page.locator(`.folder-card[data-id="${sid(4)}"]`);
    await missing.locator(".folder-missing").waitFor({ timeout: 10_000 });
    assert(await missing.locator(".w-firemini").count() === 0, "no launch buttons on a missing folder");
    assert(await page.locator(".folder-card:not(.missing) .w-firemini").count() >= 1, "an existing folder has them");
    assert(await page.locator(".folders-filter").count() === 0, "no filter with few shortcuts");
    await page.waitForTimeout(600);
    await shot(page, "folders-page");
  });

  await check("folders: a card wears its own icon, and the detail's title is the name field alone", async () => {
    await seed([item(5, "folder", "Receipts", { data: { path: "/srv/receipts", look: { icon: { kind: "emoji", value: "🧾" } } } })]);
    await page.keyboard.press("Control+4");
    const styled = page.locator(`.folder-card[data-id="${sid(5)}"]`);
    await styled.waitFor({ timeout: 10_000 });
    assert(await styled.locator(".ilook").textContent() === "🧾", "the card shows its own icon");
    assert(await styled.locator(".w-kind-icon").count() === 0, "no kind icon beside it");
    await styled.locator(".folder-card-title").click();
    const dialog = page.getByRole("dialog");
    const name = dialog.getByRole("heading", { level: 2 }).getByLabel("Folder name");
    await name.waitFor();
    assert(await name.inputValue() === "Receipts", "the heading is the name field");
    assert(!(await dialog.textContent()).includes("Receipts"), "no second copy of the name");
    await page.waitForTimeout(400);
    await shot(page, "folders-detail");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
  });

  await check("folders: a name blanked on closing becomes the folder's name", async () => {
    await page.locator(`.folder-card[data-id="${sid(4)}"] .folder-card-title`).click();
    const name = page.getByLabel("Folder name");
    await name.waitFor();
    await name.fill("");
    await page.keyboard.press("Escape");
    await page.waitForTimeout(300);
    const stored = (await invoke("items_list")).find((i) => i.id === sid(4));
    assert(stored.title === "old-invoices", `the shortcut's name: ${stored.title}`);
  });

  await check("folders: Make it a project leaves the shortcut in the bin", async () => {
    await page.locator(`.folder-card[data-id="${sid(4)}"] .folder-card-title`).click();
    await page.getByRole("button", { name: "More" }).click();
    await page.getByRole("menuitem", { name: "Make it a project" }).click();
    await page.locator('section.route-view[data-view="project"]').waitFor({ timeout: 5000 });
    const bin = await invoke("bin_list");
    assert(bin.some((i) => i.id === sid(4)), "the shortcut is in the bin");
    const project = (await invoke("items_list")).find((i) => i.kind === "project" && i.data.path === "/nowhere/old-invoices");
    assert(project && project.data.status === "active", "a project with the folder's path");
  });

  await check("bin: Restore, Delete for good and Empty the bin", async () => {
    await page.getByRole("button", { name: "Recycle bin" }).click();
    const row = page.locator(`.bin-row[data-id="${sid(4)}"]`);
    await row.waitFor({ timeout: 5000 });
    assert((await row.textContent()).includes("30 days left"), "a fresh entry has 30 days left");
    await shot(page, "bin-view");
    await row.getByRole("button", { name: "Restore" }).click();
    await row.waitFor({ state: "detached" });
    assert((await invoke("items_list")).some((i) => i.id === sid(4)), "restored into the lists");
    await invoke("item_delete", { id: sid(4) });
    await invoke("item_delete", { id: sid(1) });
    await page.keyboard.press("Control+4");
    await page.getByRole("button", { name: "Recycle bin" }).click();
    await page.locator(`.bin-row[data-id="${sid(1)}"]`).getByRole("button", { name: "Delete for good" }).click();
    await page.getByText("Delete Standup for good?").waitFor();
    await page.getByRole("dialog").getByRole("button", { name: "Delete for good" }).click();
    await page.locator(`.bin-row[data-id="${sid(1)}"]`).waitFor({ state: "detached" });
    const left = (await invoke("bin_list")).length;
    await page.getByRole("button", { name: "Empty the bin" }).click();
    await page.getByText(left === 1 ? "1 item will be deleted for good." : `${left} items will be deleted for good.`).waitFor();
    await page.getByRole("dialog").getByRole("button", { name: "Empty the bin" }).click();
    await page.getByText("The bin is empty.").waitFor();
    await page.getByText("Nothing in the bin.").waitFor();
  });

  await check("bin: emptying one entry asks about 1 item", async () => {
    await invoke("item_delete", { id: sid(2) });
    await page.keyboard.press("Control+4");
    await page.getByRole("button", { name: "Recycle bin" }).click();
    await page.locator(`.bin-row[data-id="${sid(2)}"]`).waitFor();
    await page.getByRole("button", { name: "Empty the bin" }).click();
    await page.getByText("1 item will be deleted for good.").waitFor();
    await page.keyboard.press("Escape");
  });

  await check("stickies, folders and the bin keep the page margin from the sidebar, as subscriptions do", async () => {
    const gaps = {};
    for (const [view, open] of [
      ["stickies", () => chord("s")], ["folders", () => chord("f")], ["subs", () => chord("b")],
      ["bin", () => page.getByRole("button", { name: "Recycle bin" }).click()],
    ]) {
      await open();
      const heading = page.locator(`section.route-view[data-view="${view}"] h1`).first();
      await heading.waitFor({ timeout: 5000 });
      gaps[view] = await heading.evaluate((h) => h.getBoundingClientRect().left - h.closest(".route-view").getBoundingClientRect().left);
    }
    assert(Object.values(gaps).every((gap) => gap >= 24), `left gaps: ${JSON.stringify(gaps)}`);
  });

  await check("keyboard: ? shows every key", async () => {
    await page.locator("body").click({ position: { x: 5, y: 400 } }).catch(() => {});
    await page.keyboard.press("?");
    const card = page.getByRole("dialog", { name: "Keyboard" });
    await card.waitFor({ timeout: 5000 });
    for (const text of ["Global", "Go to", "Lists", "In a view", "Lock the lockbox", "Recycle bin: restore the selected item"]) {
      assert(await card.getByText(text, { exact: true }).count() >= 1, `the card shows ${text}`);
    }
    await page.waitForTimeout(400);
    await shot(page, "keyboard-card");
    await page.keyboard.press("Escape");
    await card.waitFor({ state: "detached" });
  });

  await check("guard: a screen that throws shows the snag card and Try again draws it again", async () => {
    // A shortcut whose tags are no list makes the detail's tag editor throw.
    await page.evaluate((bad) => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      data.items = [bad, ...data.items];
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    }, item(9, "folder", "Broken tags", { tags: null, data: { path: "/nowhere/broken" } }));
    await page.reload();
    await page.locator("#main").waitFor();
    await page.keyboard.press("Control+4");
    await page.locator(`.folder-card[data-id="${sid(9)}"] .folder-card-title`).click();
    await page.getByText("This screen hit a snag.").waitFor({ timeout: 5000 });
    assert(await page.locator(".f-app, .app-layout").count() >= 1, "the rest of the app stays");
    await page.getByRole("button", { name: "Try again" }).click();
    await page.locator(".folders-view").waitFor({ timeout: 5000 });
    assert(await page.getByText("This screen hit a snag.").count() === 0, "the screen is drawn again");
    await page.evaluate((id) => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      data.items = data.items.filter((i) => i.id !== id);
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    }, sid(9));
    await page.reload();
  });

  await folderDropChecks({ page, baseUrl, check, assert, invoke });
}
