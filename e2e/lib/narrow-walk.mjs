// The narrow-window walk: every view at the smallest window, with a 200-character name without spaces
// in every item kind. The program's run and the browser preview's run share the steps; each step is
// page text (clicks), so both drive it the same way.
import { LONG_MARK, PANNED, SIDEWAYS, layoutProblems, longName, snapshotLayout } from "./layout-rules.mjs";

export const WINDOW = { width: 980, height: 620 };
export const ZOOMS = [1, 1.2];

/** The CSV the import preview reads: long names and a site beside them. */
export const LONG_CSV = [
  "name,url,username,password,note",
  `${longName("Import")},https://github.com/${LONG_MARK.repeat(120)},${longName("user")},pw-import-1,`,
  "Mail again,https://github.com,sam,pw-import-2,",
  `Shop,https://shop.example,${longName("shopper")},pw-import-3,a note`,
].join("\n");

/** What each kind holds for the walk; `folderPath` and `projectPath` are real folders of the run. */
export function longItems({ folderPath, projectPath }) {
  const long = longName;
  return {
    items: [
      { kind: "note", title: long("Note"), body: `Tasks for ${long("Body")}\n\n- [ ] ${long("Task")}\n- [x] Done one\n\nSee [[${long("Missing")}]].`, tags: [long("tag")] },
      { kind: "note", title: "Second note", body: "A short one." },
      { kind: "project", title: long("Project"), body: long("Brief"), data: { path: projectPath, status: "active" } },
      { kind: "project", title: "Short project", data: { path: folderPath, status: "paused" } },
      { kind: "folder", title: long("Folder"), body: long("FolderNotes"), data: { path: folderPath } },
      { kind: "sticky", title: "", body: long("Sticky"), data: { color: "butter", collapsed: false, onTop: false } },
      { kind: "subscription", title: long("Subscription"), data: { amount: 12, currency: "USD", cycle: "monthly", anchor: "2027-01-03", status: "active" } },
    ],
    // A weak and reused password, so the long titles carry the health dot.
    logins: [
      { title: long("Login"), data: { username: long("user"), password: "abc", url: `https://${LONG_MARK.repeat(90)}.example`, totp: "", notes: long("notes") }, tags: [long("tag")], createdAt: 1_600_000_000_000 },
      { title: long("Reused"), data: { username: "sam", password: "abc", url: "https://github.com", totp: "", notes: "" }, tags: [], createdAt: 1_600_000_000_000 },
    ],
    // Deleted, so the recycle bin shows a long name.
    binned: { kind: "note", title: long("Binned"), body: "gone" },
  };
}

// In-page helpers every step starts with.
const HELP = `
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const named = (e) => (e.getAttribute("aria-label") || e.textContent || "").trim();
  const find = async (css, text, ms = 6000) => {
    const end = Date.now() + ms;
    for (;;) {
      const el = [...document.querySelectorAll(css)].find((e) => text === undefined || named(e).startsWith(text));
      if (el) return el;
      if (Date.now() > end) throw new Error("no " + css + (text === undefined ? "" : " " + JSON.stringify(text)));
      await sleep(50);
    }
  };
  const click = async (css, text) => { (await find(css, text)).click(); await sleep(80); };
  const nav = (label) => click("nav[aria-label=Main] button", label);
  const escape = async () => {
    const at = document.activeElement || document.body;
    at.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
    await sleep(120);
  };
  const closeDialogs = async () => { for (let i = 0; i < 3 && document.querySelector("[aria-modal=true]"); i++) await escape(); };
  const mark = ${JSON.stringify(LONG_MARK)};
`;

const LAYOUTS = ["service", "bento", "focus", "launcher", "board", "timeline"];

/** The steps: a name and the page text that brings the view up (it ends when the view is ready). */
export function walkSteps() {
  const steps = [];
  const step = (name, body) => steps.push({ name, script: `async () => { ${HELP} await closeDialogs(); ${body} }` });
  LAYOUTS.forEach((layout, i) => step(`today-${layout}`, `
    await nav("Today");
    await click(".today-switch-button");
    const items = [...document.querySelectorAll(".today-switch-menu [role=menuitemradio]")];
    items[${i}].click();
    await find(".today-view[data-layout=${layout}]");
    await sleep(200);`));
  step("notes", `await nav("Notes"); await find(".note-row");`);
  step("note-write", `await nav("Notes");
    (await find(".note-row-title", "Note" + mark)).closest(".note-row").click();
    await find(".note-title-input"); await click(".note-toolbar [aria-label=Mode] button", "Write"); await sleep(200);`);
  step("note-read", `await click(".note-toolbar [aria-label=Mode] button", "Read"); await find(".note-sheet"); await sleep(200);`);
  step("note-canvas", `await click(".note-toolbar [aria-label=Mode] button", "Canvas"); await find(".canvas-view"); await sleep(200);`);
  step("projects", `await nav("Projects"); await find(".p-card");`);
  step("project-page", `await nav("Projects"); (await find(".p-card-title", "Project" + mark)).closest(".p-card").click(); await find(".project-page"); await sleep(300);`);
  step("agents", `await nav("Agents"); await find(".agents-view"); await sleep(400);`);
  step("skills", `await nav("Skills"); await find(".skills-view"); await sleep(300);`);
  step("lockbox", `await nav("Lockbox"); await find("[role=listbox][aria-label=Logins] [role=option]"); await sleep(200);`);
  step("lockbox-detail", `await nav("Lockbox"); (await find(".vault-row-title", "Login" + mark)).closest("[role=option]").click(); await sleep(300);`);
  step("lockbox-import", `await nav("Lockbox"); await click("button", "Import passwords");
    const input = await find("[data-testid=import-file]");
    const file = new File([${JSON.stringify(LONG_CSV)}], "export.csv", { type: "text/csv" });
    const dt = new DataTransfer(); dt.items.add(file); input.files = dt.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));
    await find(".import-table td"); await sleep(200);`);
  step("stickies", `await nav("Sticky notes"); await find(".stickies-view"); await sleep(200);`);
  step("folders", `await nav("Folders"); await find(".folder-card"); await sleep(200);`);
  step("folder-detail", `await nav("Folders"); await click(".folder-card-title", "Folder" + mark); await find("[aria-modal=true]"); await sleep(300);`);
  step("subscriptions", `await nav("Subscriptions"); await find(".subs-view"); await sleep(200);`);
  step("bin", `await click("nav[aria-label=Main] button[aria-label='Recycle bin']"); await find(".bin-view"); await sleep(200);`);
  return steps;
}

/** One step per settings pane, found once the settings view is up. */
export const settingsPanesScript = `async () => { ${HELP} await closeDialogs(); await nav("Settings"); await find(".set-tabs [role=tab]");
  return [...document.querySelectorAll(".set-tabs [role=tab]")].map((t) => t.dataset.pane); }`;
export const settingsPaneStep = (pane) => ({
  name: `settings-${pane}`,
  script: `async () => { ${HELP} await closeDialogs(); await nav("Settings"); await click(".set-tabs [data-pane=${pane}]"); await sleep(250); }`,
});

/** The page text that measures the layout; its answer goes to `layoutProblems`. */
export const snapshotScript = `() => (${snapshotLayout.toString()})(${JSON.stringify(LONG_MARK)}, ${JSON.stringify(PANNED)}, ${JSON.stringify(SIDEWAYS)})`;
export { layoutProblems };

/**
 * The keyboard checks both runs share. `page(script)` runs an in-page async function text and answers
 * its value; `press(key)` sends a real key ("Tab", "Enter", "Escape", "ArrowDown", "ArrowUp").
 */
export async function keyboardChecks({ check, expect, page, press, invoke }) {
  const inPage = (body) => page(`async () => { ${HELP} ${body} }`);
  const focused = () => page(`async () => { const a = document.activeElement;
    return !a || a === document.body ? "body" : a.tagName.toLowerCase() + (a.id ? "#" + a.id : "") + "." + String(a.className) + " " + (a.getAttribute("aria-label") || a.textContent || "").trim().slice(0, 40); }`);
  const waitFor = async (what, body, ms = 5000) => {
    const end = Date.now() + ms;
    for (;;) {
      const got = await inPage(body).catch(() => null);
      if (got) return got;
      if (Date.now() > end) throw new Error(`${what}: not within ${ms} ms (focus on ${await focused()})`);
      await new Promise((r) => setTimeout(r, 80));
    }
  };

  await check("keyboard: Tab reaches the notes list, Up and Down move in it, Escape in the title comes back", async () => {
    // The first row, so Down has a row to go to.
    await inPage(`await closeDialogs(); await nav("Notes"); (await find(".note-row")).click();
      await find(".note-title-input"); (await find(".notes-search")).focus();`);
    let reached = false;
    for (let i = 0; i < 12 && !reached; i += 1) {
      await press("Tab");
      reached = await inPage(`return document.activeElement?.classList.contains("notes-list")`);
    }
    expect(reached, `12 Tabs from the search never reached the list (focus on ${await focused()})`);
    const selected = () => inPage(`return document.querySelector(".note-row.selected")?.dataset.id ?? null`);
    const first = await selected();
    await press("ArrowDown");
    await waitFor("Down to move the selection", `return document.querySelector(".note-row.selected")?.dataset.id !== ${JSON.stringify(first)}`);
    await press("ArrowUp");
    await waitFor("Up to move it back", `return document.querySelector(".note-row.selected")?.dataset.id === ${JSON.stringify(first)}`);
    await press("Enter");
    await waitFor("Enter to open the title", `return document.activeElement?.classList.contains("note-title-input")`);
    await press("Escape");
    await waitFor("Escape to return to the list", `return document.activeElement?.classList.contains("notes-list")`);
  });

  await check("keyboard: task boxes in read mode are named by their task", async () => {
    await inPage(`await closeDialogs(); await nav("Notes"); (await find(".note-row-title", "Note" + mark)).closest(".note-row").click();
      await find(".note-title-input"); await click(".note-toolbar [aria-label=Mode] button", "Read"); await find(".note-read input[type=checkbox]");`);
    const want = JSON.stringify([longName("Task"), "Done one"]);
    const names = () => inPage(`return JSON.stringify([...document.querySelectorAll(".note-read input[type=checkbox]")].map((b) => b.getAttribute("aria-label")))`);
    await waitFor("the task boxes' names", `return JSON.stringify([...document.querySelectorAll(".note-read input[type=checkbox]")].map((b) => b.getAttribute("aria-label"))) === ${JSON.stringify(want)}`)
      .catch(async (error) => { throw new Error(`${error.message}: ${await names()}`); });
    await inPage(`await click(".note-toolbar [aria-label=Mode] button", "Write");`);
  });

  await check("keyboard: the import dialog holds the focus when it opens, on its preview and on its done step", async () => {
    await inPage(`await closeDialogs(); await nav("Lockbox"); (await find("button", "Import passwords")).focus();`);
    await press("Enter");
    await waitFor("the focus in the import dialog", `return !!document.querySelector("[aria-modal=true]")?.contains(document.activeElement)`);
    await inPage(`const input = await find("[data-testid=import-file]");
      const dt = new DataTransfer(); dt.items.add(new File([${JSON.stringify(LONG_CSV)}], "export.csv", { type: "text/csv" }));
      input.files = dt.files; input.dispatchEvent(new Event("change", { bubbles: true })); await find(".import-table td");`);
    await waitFor("the focus in the preview", `return !!document.querySelector("[aria-modal=true]")?.contains(document.activeElement)`);
    await inPage(`(await find("[aria-modal=true] button", "Import ")).focus();`);
    await press("Enter");
    await waitFor("the done step", `return [...document.querySelectorAll("[aria-modal=true] h2")].some((h) => h.textContent === "Imported")`, 8000);
    await waitFor("the focus in the done step", `return !!document.querySelector("[aria-modal=true]")?.contains(document.activeElement)`);
    await press("Escape");
  });

  await check("keyboard: after the generator's Use this the password field has the focus", async () => {
    await inPage(`await closeDialogs(); await nav("Lockbox"); await click("#main button", "New"); await find("#vault-editor-password");`);
    // The editor first puts the focus in its first field; only then go to the button.
    await waitFor("the editor's own focus", `return document.activeElement?.tagName === "INPUT"`);
    await inPage(`(await find("[aria-modal=true] button", "Use this")).focus();`);
    await press("Enter");
    await waitFor("the focus on the password field", `return document.activeElement?.id === "vault-editor-password"`);
    await inPage(`await closeDialogs();`);
  });

  await check("keyboard: after Restore and Empty in the recycle bin the focus is on the next row or the list", async () => {
    for (const title of ["Binned one", "Binned two", "Binned three"]) {
      const made = await invoke("item_create", { input: { kind: "note", title, body: "" } });
      await invoke("item_delete", { id: made.id });
    }
    await inPage(`await closeDialogs(); await nav("Today"); await click("nav[aria-label=Main] button[aria-label='Recycle bin']");
      await find(".bin-row"); (await find(".bin-row .w-button", "Restore")).focus();`);
    const rows = await inPage(`return document.querySelectorAll(".bin-row").length`);
    await press("Enter");
    await waitFor("a row fewer", `return document.querySelectorAll(".bin-row").length === ${rows - 1}`);
    await waitFor("the focus on the next row's Restore", `return !!document.activeElement?.closest(".bin-row")`);
    await inPage(`(await find(".bin-view button", "Empty the bin")).focus();`);
    await press("Enter");
    await inPage(`await click("[aria-modal=true] button", "Empty the bin");`);
    await waitFor("an empty bin", `return document.querySelectorAll(".bin-row").length === 0`);
    await waitFor("the focus on the list", `return document.activeElement?.classList.contains("bin-list")`);
  });
}
