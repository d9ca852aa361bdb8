import { describe, expect, it } from "vitest";
import { makeItem } from "../../test/makeItem";
import type { SessionSummary } from "../../wire/records";
import { filterSessions, folderRows, projectOfFolder } from "./agentRows";

let n = 0;
const session = (cwd: string | null, updatedAt: number, over: Partial<SessionSummary> = {}): SessionSummary => ({
  provider: "claude", archived: false, parentId: null, id: `s${++n}`, file: `/f/${n}.jsonl`, projectDir: "d", cwd,
  title: "t", firstPrompt: null, lastPrompt: null, summary: null, startedAt: null, updatedAt, promptCount: 1,
  gitBranch: null, size: 1, ...over,
});

describe("the agents view's folder rows", () => {
  const list = [
    session("C:\\Code\\Shop", 5),
    session("c:/code/shop/", 9, { provider: "codex" }),
    session("/srv/api", 7, { parentId: "s1" }),
    session(null, 50),
    session("/srv/old", 3, { archived: true }),
  ];

  it("joins case and slash direction, sums Claude and Codex, newest first", () => {
    expect(folderRows(filterSessions(list, "all", "active"))).toEqual([
      { cwd: "C:\\Code\\Shop", count: 2, last: 9 },
      { cwd: "/srv/api", count: 1, last: 7 },
    ]);
    expect(folderRows(filterSessions(list, "claude", "active")).map((r) => [r.cwd, r.count])).toEqual([
      ["/srv/api", 1], ["C:\\Code\\Shop", 1],
    ]);
  });

  it.each<[Parameters<typeof filterSessions>[1], Parameters<typeof filterSessions>[2], number]>([
    ["all", "active", 4], ["all", "all", 5], ["all", "archived", 1], ["codex", "archived", 0], ["codex", "all", 1],
  ])("filters %s / %s", (provider, history, count) => {
    expect(filterSessions(list, provider, history)).toHaveLength(count);
  });

  it("finds a folder's project by the folder key", () => {
    const items = [makeItem({ kind: "project", title: "Shop", data: { path: "c:/code/SHOP" } }), makeItem({ title: "Note", data: { path: "/srv/api" } })];
    expect(projectOfFolder(items, "C:\\Code\\Shop\\")?.title).toBe("Shop");
    expect(projectOfFolder(items, "/srv/api")).toBeNull();
    // The lookup is made once per list: a new list with the project moved and a second one for the old folder.
    const moved = [{ ...items[0], data: { path: "/srv/api" } }, makeItem({ kind: "project", title: "Shop 2", data: { path: "c:/code/shop" } }),
      makeItem({ kind: "project", title: "Later", data: { path: "/srv/api/" } })];
    expect(projectOfFolder(moved, "/srv/api")?.title).toBe("Shop");
    expect(projectOfFolder(moved, "C:\\Code\\Shop")?.title).toBe("Shop 2");
    expect(projectOfFolder(items, "/srv/api")).toBeNull();
  });
});
