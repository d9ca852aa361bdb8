import { describe, expect, it } from "vitest";
import { makeItem } from "../../test/makeItem";
import type { GitInfo, ProjectSessions } from "../../wire/records";
import {
  branchChip, changesChip, importCandidates, listProjects, noteExcerpt, projectSkillBase, recentlyActive,
  shortRemote, skillTargetPath, statusChips, upstreamChip,
} from "./projectModel";
import { slug } from "../../format/text";

const project = (title: string, data: Record<string, unknown>, over = {}) =>
  makeItem({ kind: "project", title, data, ...over });

describe("the projects list", () => {
  const shop = project("Shop", { path: "/code/shop" }, { updatedAt: 10 });
  const old = project("Old site", { path: "/code/old", status: "archived" }, { updatedAt: 50 });
  const api = project("Api", { path: "/code/api", status: "paused" }, { updatedAt: 20, pinned: true, tags: ["backend"] });
  const blog = project("Blog", { status: "shipped" }, { updatedAt: 30 });
  const all = [shop, old, api, blog];
  const title = (i: { title: string }) => i.title;

  it("counts archived projects only under their own chip", () => {
    expect(statusChips(all).map((c) => [c.key, c.count])).toEqual([
      ["all", 3], ["active", 1], ["paused", 1], ["shipped", 1], ["archived", 1],
    ]);
    expect(listProjects(all, "all", "", null, title).map(title)).not.toContain("Old site");
    expect(listProjects(all, "archived", "", null, title).map(title)).toEqual(["Old site"]);
  });

  it("puts pinned first, then the latest activity of the item or its folder", () => {
    expect(listProjects(all, "all", "", null, title).map(title)).toEqual(["Api", "Blog", "Shop"]);
    const stats = { "/code/shop": { sessionCount: 2, lastActive: 99 } };
    expect(listProjects(all, "all", "", stats, title).map(title)).toEqual(["Api", "Shop", "Blog"]);
  });

  it("matches a filter over the title, the folder and the tags", () => {
    expect(listProjects(all, "all", "backend", null, title).map(title)).toEqual(["Api"]);
    expect(listProjects(all, "all", "code/sh", null, title).map(title)).toEqual(["Shop"]);
    expect(listProjects(all, "all", "zzzz", null, title)).toEqual([]);
  });
});

describe("importing from the Claude history", () => {
  const history = (cwd: string | null, lastActive: number): ProjectSessions =>
    ({ dirName: "d", cwd, sessionCount: 1, lastActive });
  const now = 100 * 86_400_000;

  it("skips folders that are projects under another case or slash direction", () => {
    const projects = [project("Shop", { path: "C:\\Code\\Shop\\" })];
    const found = importCandidates([
      history("c:/code/shop", now), history("C:\\code\\api", now), history(null, now), history("  ", now),
      history("c:/code/API/", now),
    ], projects);
    expect(found.map((c) => c.cwd)).toEqual(["C:\\code\\api"]);
  });

  it("ticks the folders active in the last 30 days", () => {
    const c = [history("/a", now - 29 * 86_400_000), history("/b", now - 31 * 86_400_000)];
    expect([...recentlyActive(c, now)]).toEqual(["/a"]);
  });
});

describe("the git strip", () => {
  it.each<[string, string]>([
    ["git@example.com:team/app.git", "example.com/team/app"],
    ["example.com:team/app", "example.com/team/app"],
    ["https://user@example.com/team/app.git", "example.com/team/app"],
    ["https://example.com/team/app/", "example.com/team/app"],
    ["ssh://git@example.com:2222/team/app.git", "example.com:2222/team/app"],
    ["not a remote", "not a remote"],
    ["/srv/git/app.git", "/srv/git/app"],
  ])("shortens %s", (url, short) => {
    expect(shortRemote(url)).toBe(short);
  });

  const git = (over: Partial<GitInfo>): GitInfo => ({
    branch: "main", dirty: 0, ahead: 0, behind: 0, lastCommit: { hashShort: "abc1234", subject: "x", whenMs: 1 }, remoteUrl: null, ...over,
  });

  it("words the branch, the changes and the upstream", () => {
    expect(branchChip(git({}))).toEqual({ text: "main", tip: "On main" });
    expect(branchChip(git({ branch: null }))).toEqual({ text: "detached @ abc1234", tip: "HEAD is detached" });
    expect(branchChip(git({ branch: null, lastCommit: null })).text).toBe("detached");
    expect(changesChip(git({}))).toEqual({ text: "clean", tip: "Nothing uncommitted" });
    expect(changesChip(git({ dirty: 3 }))).toEqual({ text: "3 changed", tip: "3 changed or untracked" });
    expect(changesChip(git({ dirty: null }))).toBeNull();
    expect(upstreamChip(git({ ahead: 2, behind: 1 }))).toEqual({ ahead: 2, behind: 1, tip: "2 ahead, 1 behind upstream" });
    expect(upstreamChip(git({}))).toEqual({ sync: true, tip: "Level with upstream" });
    expect(upstreamChip(git({ ahead: null, behind: null }))).toBeNull();
    expect(upstreamChip(git({ branch: null }))).toBeNull();
  });
});

describe("a project's new skill", () => {
  it.each<[string, string]>([
    ["Release Notes!", "release-notes"], ["  ", ""], ["Ünïcode café", "n-code-caf"], ["a".repeat(60), "a".repeat(48)],
  ])("slugs %s", (name, s) => {
    expect(slug(name)).toBe(s);
  });

  it.each<[string, string, string]>([
    ["C:\\code\\shop", "Release Notes!", "C:\\code\\shop\\.claude\\skills\\release-notes\\SKILL.md"],
    ["/code/shop/", "", "/code/shop/.claude/skills/my-skill/SKILL.md"],
  ])("writes under %s", (folder, name, path) => {
    expect(skillTargetPath(projectSkillBase(folder), name)).toBe(path);
  });
});

it("makes a note's excerpt from its plain words", () => {
  expect(noteExcerpt("# Plan\n\n- [x] Ship **it** to [[Shop|the shop]]\n```\ncode\n```\n_done_")).toBe("Plan Ship it to the shop done");
  expect(noteExcerpt("word ".repeat(40))).toHaveLength(110);
  expect(noteExcerpt("word ".repeat(40)).endsWith("…")).toBe(true);
});
