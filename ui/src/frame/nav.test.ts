import { describe, expect, it } from "vitest";
import { makeItem } from "../test/makeItem";
import { breadcrumbs, linkName, lockboxChip, navCounts, pinnedItems, windowButtonsShown } from "./nav";

describe("window buttons", () => {
  it.each<[boolean, "custom" | "native", "auto" | "show" | "hide", string, boolean]>([
    [false, "custom", "show", "windows", false],
    [true, "custom", "auto", "linux", false],
    [true, "custom", "show", "linux", true],
    [true, "custom", "auto", "windows", true],
    [true, "custom", "hide", "windows", false],
    [true, "native", "show", "windows", false],
  ])("in the shell %s, title bar %s, %s on %s: shown %s", (inShell, titlebar, windowControls, platform, shown) => {
    expect(windowButtonsShown(inShell, { titlebar, windowControls }, platform)).toBe(shown);
  });
});

describe("the lockbox chip", () => {
  it.each<[string, Parameters<typeof lockboxChip>[0], number, [string, string, string]]>([
    ["not set up", { initialized: false, unlocked: false, remainingMs: null }, 0, ["Set up lockbox", "locked", "Open the lockbox"]],
    ["locked", { initialized: true, unlocked: false, remainingMs: null }, 0, ["Lockbox", "locked", "Open the lockbox"]],
    ["open without a deadline", { initialized: true, unlocked: true, remainingMs: null }, 0, ["Lockbox open", "open", "Lock the lockbox now"]],
    ["open with 4:05 left after 3.5 s", { initialized: true, unlocked: true, remainingMs: 248_500 }, 3_500, ["Lockbox open", "4:05", "Lock the lockbox now"]],
    ["a deadline already past", { initialized: true, unlocked: true, remainingMs: 1000 }, 9_000, ["Lockbox open", "0:00", "Lock the lockbox now"]],
  ])("%s", (_name, vault, elapsed, [label, state, title]) => {
    expect(lockboxChip(vault, elapsed)).toMatchObject({ label, state, title });
  });
});

describe("sidebar counts and pinned items", () => {
  it("counts what isn't archived, active subscriptions only, the lockbox only while open", () => {
    const items = [
      makeItem({ kind: "note" }), makeItem({ kind: "note", archived: true }),
      makeItem({ kind: "subscription", data: {} }), makeItem({ kind: "subscription", data: { status: "paused" } }),
      makeItem({ kind: "subscription", data: { status: "active" } }), makeItem({ kind: "secret" }),
    ];
    expect(navCounts(items, false)).toEqual({ note: 1, subscription: 2 });
    expect(navCounts(items, true)).toEqual({ note: 1, subscription: 2, secret: 1 });
    expect(linkName("Notes", 12)).toBe("Notes (12)");
    expect(linkName("Notes", 0)).toBe("Notes");
  });

  it("pins at most ten, by display title, without archived or locked ones", () => {
    const items = [
      makeItem({ title: "beta", pinned: true }), makeItem({ title: "Alpha", pinned: true }),
      makeItem({ title: "gone", pinned: true, archived: true }), makeItem({ kind: "secret", title: "Bank", pinned: true, locked: true }),
      ...Array.from({ length: 12 }, (_, n) => makeItem({ title: `z${String(n).padStart(2, "0")}`, pinned: true })),
    ];
    const titles = pinnedItems(items).map((it) => it.title);
    expect(titles).toHaveLength(10);
    expect(titles.slice(0, 3)).toEqual(["Alpha", "beta", "z00"]);
  });
});

describe("breadcrumbs", () => {
  const note = makeItem({ title: "Plan" });
  const secret = makeItem({ kind: "secret", title: "Bank" });
  const project = makeItem({ kind: "project", title: "" , data: { path: "/code/vesk" } });
  it.each<[string, Parameters<typeof breadcrumbs>[0], string[]]>([
    ["a view", { view: "today" }, ["Today"]],
    ["a note", { view: "notes", id: note.id }, ["Notes", "Plan"]],
    ["a lockbox entry", { view: "vault", id: secret.id }, ["Lockbox"]],
    ["a project page", { view: "project", id: project.id }, ["Projects", "vesk"]],
    ["an item not in the store", { view: "notes", id: "gone" }, ["Notes"]],
    ["the claude route", { view: "claude" }, ["Agents"]],
  ])("%s", (_name, route, labels) => {
    const crumbs = breadcrumbs(route, [note, secret, project]);
    expect(crumbs.map((c) => c.label)).toEqual(labels);
    expect(crumbs[0].to !== undefined).toBe(route.view === "project");
  });
});
