// Browser checks of folders dropped on the window. The preview has no drag from the desktop, so
// the test sends the window's file-drop event itself, shaped as the native side sends it.
const FILE_DROP = "vesk-window://file-drop";

export async function run({ page, baseUrl, check, assert, invoke }) {
  const drop = (paths) => page.evaluate(([event, list]) => window.veskPreview.emit(event, { paths: list }), [FILE_DROP, paths]);
  const dirname = (p) => p.slice(0, Math.max(p.lastIndexOf("/"), p.lastIndexOf("\\")));
  let home = "";
  let sep = "/";

  await check("folder drop: one file and no folder shows only the toast", async () => {
    await page.goto(baseUrl);
    await page.locator("#main").waitFor({ timeout: 10_000 });
    await page.waitForFunction(() => window.veskPreview && typeof window.veskPreview.emit === "function");
    const project = (await invoke("items_list")).find((i) => i.kind === "project" && /vesk$/.test(i.data.path || ""));
    assert(project, "the sample has the vesk project");
    sep = project.data.path.includes("\\") ? "\\" : "/";
    home = dirname(dirname(project.data.path));
    const file = [home, ".claude", "CLAUDE.md"].join(sep);
    const info = await invoke("path_info", { path: file });
    assert(info.exists && !info.isDir, `the sample file: ${JSON.stringify(info)}`);
    await drop([file]);
    await page.getByText("Drop folders onto Vesk to file them.").waitFor({ timeout: 5000 });
    await page.waitForTimeout(300);
    assert(await page.getByRole("dialog").count() === 0, "a filing dialog opened for a file");
  });

  await check("folder drop: two folders as shortcuts give two folder items and Filed 2 folders", async () => {
    const folders = [[home, "code"].join(sep), [home, "Downloads"].join(sep)];
    const before = (await invoke("items_list")).filter((i) => i.kind === "folder").length;
    await drop(folders);
    const dialog = page.getByRole("dialog", { name: "File 2 folders" });
    await dialog.waitFor({ timeout: 5000 });
    assert((await dialog.textContent()).includes("code, Downloads"), "the lede names both folders");
    await dialog.getByRole("button", { name: /As a folder shortcut/ }).click();
    await page.getByText("Filed 2 folders").waitFor({ timeout: 5000 });
    await page.locator('section.route-view[data-view="folders"]').waitFor({ timeout: 5000 });
    const made = (await invoke("items_list")).filter((i) => i.kind === "folder");
    assert(made.length === before + 2, `folder items: ${before} before, ${made.length} after`);
    for (const [path, title] of [[folders[0], "code"], [folders[1], "Downloads"]]) {
      assert(made.some((i) => i.data.path === path && i.title === title), `a folder item ${title} at ${path}`);
    }
    assert(await page.getByRole("dialog").count() === 0, "the dialog closed");
  });
}
