// Browser checks of the notes view, the writer's menus and the canvas, against the preview.
import { join } from "node:path";
import { waiter } from "./wait.mjs";

const DAY = 86_400_000;
const id = (n) => `7e57${String(n).padStart(28, "0")}`;

function note(n, title, body, extra = {}) {
  const now = Date.now();
  return {
    id: id(n), kind: "note", title, body, data: {}, tags: [], pinned: false, archived: false,
    createdAt: now - 9 * DAY, updatedAt: now - n * 3_600_000, deletedAt: 0, locked: false, ...extra,
  };
}

const card = (cid, kind, title, text, x, y, more = {}) => ({ id: cid, kind, title, text, x, y, width: 300, ...more });

/** A canvas of four cards and three wires; its note card shows the given note. The program's check uses it too. */
export function roadmapCanvas(linkedNoteId) {
  return {
    version: 1,
    nodes: [
      card("c1", "text", "Idea", "A notebook that links to [[Trip plan]].", 40, 40),
      card("c2", "steps", "Steps", "- [x] First step\n- [ ] Next step", 420, 40),
      card("c3", "plan", "Plan", "1. Outline the idea\n2. Explore the details\n3. Decide the next action", 420, 330),
      card("c4", "note", "Packing list", "", 800, 180, { noteId: linkedNoteId }),
    ],
    edges: [
      { id: "w1", from: "c1", to: "c2", label: "then" },
      { id: "w2", from: "c2", to: "c3", label: "" },
      { id: "w3", from: "c2", to: "c4", label: "needs" },
    ],
  };
}

/** Notes of our own beside the preview's sample, so every check starts from a known notebook. */
export function notesFixture() {
  return [
    note(1, "Trip plan", "# Trip plan\n\nPack from [[Packing list]] and check the [[Budget]] first.\n\n- [x] Book the train\n- [ ] Ask about the ferry\n- [ ] Print the tickets\n\nSee also [[Welcome to Vesk]].", { tags: ["travel", "work"] }),
    note(2, "Packing list", "Things for the [[Trip plan]]: boots, a rain coat and the camera.", { tags: ["travel"] }),
    note(3, "Weekly review", "Look back at the week. Mention the bakery here.", { tags: ["work"] }),
    note(4, "Bakery opening hours", "Open from seven."),
    note(5, "Roadmap", "", { data: { canvas: roadmapCanvas(id(2)) } }),
  ];
}

export async function run({ page, baseUrl, check, assert, results, invoke }) {
  const shot = (name) => page.screenshot({ path: join(results, `notes-${name}.png`) });
  const notesView = page.locator(".notes-view");
  const writer = page.locator(".note-sheet .rich-writer textarea");
  const typeInWriter = async (text) => {
    await writer.click();
    await page.keyboard.type(text);
  };
  // Generous: a loaded machine can take seconds to open a note.
  const wait = waiter(page);
  const waitFor = (what, test, ms = 10000) => wait(what, test, ms);
  const stored = async (noteId) => (await invoke("items_list")).find((i) => i.id === noteId);
  const openNote = async (n) => {
    await page.locator(`.note-row[data-id="${id(n)}"]`).click();
    await page.locator(".note-title-input").waitFor();
  };

  await check("notes: the notebook opens with the fixture", async () => {
    await page.goto(baseUrl);
    await page.evaluate((fixture) => {
      localStorage.removeItem("vesk.mock.lock");
      localStorage.removeItem("vesk.mock.v1");
      return fixture;
    }, null);
    await page.reload();
    await page.waitForFunction(() => localStorage.getItem("vesk.mock.v1") !== null);
    await page.evaluate((fixture) => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      data.settings.onboarded = true;
      data.items = [...fixture, ...data.items];
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    }, notesFixture());
    await page.reload();
    await page.locator("#main").waitFor({ timeout: 10_000 });
    await page.keyboard.press("Control+3");
    await notesView.waitFor({ timeout: 10_000 });
    assert(await page.locator(".note-row").count() >= 5, "the list shows the notes");
  });

  await check("notes: read mode shows wiki links, a missing one, task boxes and Mentioned in", async () => {
    await openNote(1);
    await page.locator(".note-read a.wikilink").first().waitFor();
    const kinds = await page.locator(".note-read a.wikilink").evaluateAll((as) => as.map((a) => a.dataset.kind));
    assert(JSON.stringify(kinds) === JSON.stringify(["note", "missing", "note"]), `link kinds ${kinds}`);
    assert(await page.locator(".note-read .wl-icon svg").count() === 3, "each link has its icon");
    assert(await page.locator(".note-read input[data-task]").count() === 3, "three task boxes");
    const mention = await page.locator(".mentioned-in .mention-title").allTextContents();
    assert(mention.includes("Packing list") && mention.includes("Roadmap"), `mentions: ${mention}`);
    await shot("read");
  });

  await check("notes: ticking a box in read mode saves the body", async () => {
    await page.locator('.note-read input[data-task="1"]').click();
    const saved = await waitFor("the ticked body", async () => {
      const n = await stored(id(1));
      return n.body.includes("- [x] Ask about the ferry") && n;
    });
    assert(saved.body.includes("- [ ] Print the tickets"), "only the second box flipped");
  });

  await check("notes: Ctrl E switches between write and read", async () => {
    await page.keyboard.press("Control+e");
    await writer.waitFor();
    await page.keyboard.press("Control+e");
    await page.locator(".note-read").waitFor();
    assert(await writer.count() === 0, "the writer is gone in read mode");
  });

  await check("notes: a body-only match ranks below title matches", async () => {
    await page.locator(".notes-search").fill("bakery");
    await waitFor("two rows", async () => (await page.locator(".note-row").count()) === 2);
    const titles = await page.locator(".note-row .note-row-title").allTextContents();
    assert(titles[0] === "Bakery opening hours" && titles[1] === "Weekly review", `order: ${titles}`);
    await page.locator(".notes-search").fill("");
  });

  await check("notes: j and k move the selection through the list, Enter focuses the title", async () => {
    await page.locator(".notes-head h1").click();
    const selected = () => page.locator(".note-row.selected").getAttribute("data-id");
    const start = await selected();
    await page.keyboard.press("j");
    await waitFor("the next row", async () => (await selected()) !== start);
    assert(await page.locator(".note-row.kb-focus").count() === 1, "the keyboard row is marked");
    await page.keyboard.press("k");
    await waitFor("the row before", async () => (await selected()) === start);
    const titleFocused = () => page.evaluate(() => document.activeElement?.classList.contains("note-title-input"));
    await page.keyboard.press("Enter");
    await waitFor("the title focus", titleFocused);
  });

  let freshId = "";
  await check("notes: Ctrl N opens a fresh note, title focused, Enter moves to the writer", async () => {
    await page.locator(".notes-list").click({ position: { x: 5, y: 5 } }).catch(() => {});
    await page.keyboard.press("Control+n");
    await page.locator('section.route-view[data-tab="fresh"]').waitFor();
    freshId = await page.locator("section.route-view").getAttribute("data-id");
    await waitFor("the title focus", () => page.evaluate(() => document.activeElement?.classList.contains("note-title-input")));
    await page.keyboard.type("Menus");
    await page.keyboard.press("Enter");
    await waitFor("the writer focus", () => page.evaluate(() => document.activeElement?.matches(".rich-writer textarea")));
  });

  await check("notes: /ta and Enter inserts a table, breaking the line only mid-line", async () => {
    await page.keyboard.type("/ta");
    await page.locator('.slash-menu[aria-label="Commands"]').waitFor();
    await page.keyboard.press("Enter");
    const table = "| Column | Column | Column |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |\n";
    assert((await writer.inputValue()) === table, `line start: ${JSON.stringify(await writer.inputValue())}`);
    await writer.fill("");
    await page.keyboard.type("words /ta");
    await page.keyboard.press("Enter");
    assert((await writer.inputValue()) === `words \n${table}`, `mid-line: ${JSON.stringify(await writer.inputValue())}`);
    await writer.fill("");
  });

  await check("notes: Ctrl Z undoes one step a press, a slash command too, and both redo keys put it back", async () => {
    const value = () => writer.inputValue();
    await writer.click();
    await page.keyboard.type("one two");
    // A key typed after the caret moved is a step of its own: a second undo would take more.
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.type("x");
    await page.keyboard.press("Control+z");
    assert((await value()) === "one two", `one undo left ${JSON.stringify(await value())}`);
    await page.keyboard.press("Control+Shift+z");
    assert((await value()) === "one twox", `redo left ${JSON.stringify(await value())}`);
    await page.keyboard.press("Control+z");
    await page.keyboard.press("Control+y");
    assert((await value()) === "one twox", `Ctrl Y left ${JSON.stringify(await value())}`);
    await page.keyboard.type(" /ta");
    await page.locator('.slash-menu[aria-label="Commands"]').waitFor();
    await page.keyboard.press("Enter");
    assert((await value()).includes("| Column |"), "no table");
    await page.keyboard.press("Control+z");
    assert((await value()) === "one twox /ta", `the command's undo left ${JSON.stringify(await value())}`);
    await page.keyboard.press("Escape");
    await writer.fill("");
  });

  await check("notes: Escape keeps a menu shut on the same trigger, a new one opens", async () => {
    await page.keyboard.type("go /h");
    const menu = page.locator(".slash-menu");
    await menu.waitFor();
    await page.keyboard.press("Escape");
    await page.keyboard.type("2");
    assert(await menu.count() === 0, "the menu stayed shut");
    await page.keyboard.type(" [[");
    await page.locator('.slash-menu[aria-label="Link to"]').waitFor();
    await page.keyboard.press("Escape");
    await writer.fill("");
  });

  await check("notes: [[Groc offers to create the note and links to it", async () => {
    await page.keyboard.type("Buy things: [[Groc");
    const create = page.locator(".slash-menu .menu-row", { hasText: "Create note “Groc”" });
    await create.waitFor();
    await shot("link-menu");
    await create.click();
    await waitFor("the inserted link", async () => (await writer.inputValue()) === "Buy things: [[Groc]]");
    const groc = await waitFor("the new note", async () => (await invoke("items_list")).find((i) => i.title === "Groc"));
    await waitFor("the stored link", async () =>
      (await invoke("links_list")).some((l) => [l.a, l.b].includes(groc.id) && [l.a, l.b].includes(freshId)));
  });

  await check("notes: #Work, adds the tag work", async () => {
    await page.locator(".tag-input").click();
    await page.keyboard.type("#Work,");
    await page.locator(".tag-pill", { hasText: "#work" }).waitFor();
    await waitFor("the saved tag", async () => (await stored(freshId))?.tags.includes("work"));
  });

  await check("notes: More, Delete note asks, moves the note to the bin and clears the route", async () => {
    await openNote(4);
    await page.getByRole("button", { name: "More" }).click();
    await page.getByRole("menuitem", { name: "Delete note" }).click();
    const ask = page.getByRole("dialog", { name: "Delete “Bakery opening hours”?" });
    await ask.waitFor();
    await ask.getByRole("button", { name: "Delete note" }).click();
    await page.getByText("Moved to the bin.").waitFor();
    await waitFor("the bare route", async () => (await page.locator("section.route-view").getAttribute("data-id")) === "");
    assert(!(await stored(id(4))), "items_list no longer holds the note");
  });

  await check("notes: the canvas shows four cards and three wires", async () => {
    await openNote(5);
    await page.locator(".canvas-card").first().waitFor();
    assert(await page.locator(".canvas-card").count() === 4, "four cards");
    assert(await page.locator(".canvas-wire").count() === 3, "three wires");
    await page.getByRole("button", { name: "Fit" }).click();
    await page.waitForTimeout(150);
    await shot("canvas");
  });

  await check("notes: a canvas card added, wired, undone and redone", async () => {
    await page.getByRole("button", { name: "Note", exact: true }).click();
    await page.locator(".canvas-card").nth(4).waitFor();
    await page.locator(".card-title-input").fill("Fresh card");
    await page.locator(".canvas-card.editing").getByRole("button", { name: "Done" }).click();
    await page.locator('.canvas-card[data-card="c4"]').getByRole("button", { name: "Connect", exact: true }).click();
    await page.locator(".canvas-card.editing, .canvas-card").nth(4).getByRole("button", { name: "Connect here" }).click();
    assert(await page.locator(".canvas-wire").count() === 4, "the new wire is drawn");
    await page.locator(".notes-head h1").click();
    await page.keyboard.press("Control+z");
    assert(await page.locator(".canvas-wire").count() === 3, "undo took the wire away");
    await page.keyboard.press("Control+Shift+z");
    assert(await page.locator(".canvas-wire").count() === 4, "redo brought it back");
    const saved = await waitFor("the saved canvas", async () => {
      const n = await stored(id(5));
      return n.data.canvas?.edges?.length === 4 && n;
    });
    assert(saved.data.canvas.nodes.length === 5, "five cards saved");
    await page.getByRole("button", { name: "Undo canvas change" }).click();
    await page.getByRole("button", { name: "Undo canvas change" }).click();
    await page.getByRole("button", { name: "Undo canvas change" }).click();
    assert(await page.locator(".canvas-card").count() === 4, "undo all the way back");
  });

  await check("notes: dragging a card by its handle moves it by the pointer over the zoom, snapping when asked", async () => {
    await page.getByRole("button", { name: "Reset zoom to 100 percent" }).click();
    await page.getByRole("button", { name: "Zoom out" }).click();
    await page.getByRole("button", { name: "Zoom out" }).click();
    await page.getByRole("button", { name: "Zoom out" }).click();
    await page.getByRole("button", { name: "Zoom out" }).click();
    await page.getByRole("button", { name: "Zoom out" }).click();
    const handle = page.getByRole("button", { name: /^Move Idea\./ });
    const before = (await stored(id(5))).data.canvas.nodes.find((n) => n.id === "c1");
    const box = await handle.boundingBox();
    const drag = async (dx) => {
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2 + dx / 2, box.y + box.height / 2, { steps: 4 });
      await page.mouse.move(box.x + box.width / 2 + dx, box.y + box.height / 2, { steps: 4 });
      await page.mouse.up();
    };
    await drag(150);
    const moved = await waitFor("the saved move", async () => {
      const c = (await stored(id(5))).data.canvas.nodes.find((n) => n.id === "c1");
      return c.x !== before.x && c;
    });
    assert(Math.abs(moved.x - (before.x + 300)) <= 2, `150 pixels at zoom 0.5 moved ${moved.x - before.x}`);
    await page.getByLabel("Snap").check();
    const box2 = await handle.boundingBox();
    Object.assign(box, box2);
    await drag(37);
    const snapped = await waitFor("the snapped move", async () => {
      const c = (await stored(id(5))).data.canvas.nodes.find((n) => n.id === "c1");
      return c.x !== moved.x && c;
    });
    assert(snapped.x % 24 === 0, `snapped x ${snapped.x}`);
  });

  await check("notes: a card's writer opens its menu at the caret on a zoomed board", async () => {
    const idea = page.locator('.canvas-card[data-card="c3"]');
    await idea.getByRole("button", { name: "Edit card" }).click();
    const area = idea.getByLabel("Card content");
    await area.click();
    await page.keyboard.press("End");
    await page.keyboard.type(" /h");
    const menu = page.locator('.slash-menu[aria-label="Commands"]');
    await menu.waitFor();
    const [m, a] = [await menu.boundingBox(), await area.boundingBox()];
    assert(m.y > a.y && m.y < a.y + a.height + 40, `menu at ${m.y}, writer ${a.y}..${a.y + a.height}`);
    assert(m.x >= a.x - 8 && m.x < a.x + a.width, `menu at x ${m.x}, writer ${a.x}..${a.x + a.width}`);
    await page.keyboard.press("Escape");
    await idea.getByRole("button", { name: "Done" }).click();
  });

  await check("notes: an empty task item is text; ticking buy milk flips buy milk, and the row counts what is drawn", async () => {
    const body = "- [ ] \n- [ ] buy milk\n- [ ] bread\n\n> - [x] quoted";
    // A fresh page first: a save still pending from the board before would write over the stored data.
    await page.goto(baseUrl);
    await page.locator("#main").waitFor({ timeout: 10_000 });
    await page.evaluate((n) => {
      const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
      data.items.unshift(n);
      localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    }, note(9, "Groceries", body, { updatedAt: Date.now() }));
    await page.reload();
    // The chord works once the shell is up; a loaded machine takes a while to get there.
    await page.locator("#main").waitFor({ timeout: 20_000 });
    await page.keyboard.press("Control+3");
    await notesView.waitFor({ timeout: 20_000 });
    await openNote(9);
    const row = page.locator(`.note-row[data-id="${id(9)}"] .note-row-tasks`);
    assert((await row.textContent()) === "1/3", `the row counts ${await row.textContent()}`);
    // Counted once this note is drawn, not the one the view showed before.
    await page.locator(".note-read li", { hasText: "buy milk" }).waitFor();
    const boxes = page.locator(".note-read input[data-task]");
    assert(await boxes.count() === 3, `${await boxes.count()} boxes drawn`);
    await page.locator(".note-read li", { hasText: "buy milk" }).locator("input").click();
    const saved = await waitFor("the ticked body", async () => {
      const n = await stored(id(9));
      return n.body !== body && n.body;
    });
    assert(saved === body.replace("[ ] buy milk", "[x] buy milk"), `saved ${JSON.stringify(saved)}`);
    await shot("tasks-empty-item");
  });

  await check("notes: Down and Enter take the highlighted tag suggestion", async () => {
    await page.locator(".tag-input").click();
    await page.keyboard.type("tr");
    await page.getByRole("option", { name: "#travel" }).waitFor();
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await page.locator(".tag-pill", { hasText: "#travel" }).waitFor();
    await waitFor("the saved tag", async () => (await stored(id(9)))?.tags.join() === "travel");
  });

  await check("notes: the More menu closes on Escape and on a press outside", async () => {
    const more = page.getByRole("button", { name: "More" });
    await more.click();
    await page.getByRole("menu").waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("menu").waitFor({ state: "detached", timeout: 2_000 });
    await more.click();
    await page.getByRole("menu").waitFor();
    await page.locator(".note-title-input").click();
    await page.getByRole("menu").waitFor({ state: "detached", timeout: 2_000 });
  });

  await check("notes: a note shows its linked items and links one by hand", async () => {
    const linked = page.locator(".note-sheet .w-linked");
    await linked.waitFor();
    await linked.getByRole("button", { name: "Link something" }).click();
    const picker = page.getByRole("dialog", { name: "Link something" });
    await picker.getByRole("button", { name: /Packing list/ }).click();
    await linked.locator(".w-linked-row", { hasText: "Packing list" }).waitFor();
    await waitFor("the stored link", async () =>
      (await invoke("links_list")).some((l) => [l.a, l.b].includes(id(9)) && [l.a, l.b].includes(id(2))));
  });

  await check("notes: typing over a new Steps card's title replaces the default", async () => {
    await openNote(5);
    await page.locator(".canvas-card").first().waitFor();
    await page.locator(".canvas-toolbar").getByRole("button", { name: "Steps", exact: true }).click();
    const title = page.locator(".canvas-card.editing .card-title-input");
    await title.waitFor();
    await page.keyboard.type("My steps");
    assert((await title.inputValue()) === "My steps", `the title reads ${await title.inputValue()}`);
    await page.locator(".canvas-card.editing").getByRole("button", { name: "Done" }).click();
  });
}
