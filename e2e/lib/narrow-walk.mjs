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
