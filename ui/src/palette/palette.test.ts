import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeItem } from "../test/makeItem";
import type { SearchHit } from "../wire/records";
import { matchScore, matchTerm } from "./matchScore";
import { buildEntries, createEntryCache, type EntryInputs, type PaletteDeps } from "./entries";
import { chooseEntries, createHays } from "./choose";
import { createHitSearch, hitEntries, snippetParts } from "./hits";

describe("matchTerm", () => {
  it.each<[string, string, string, number]>([
    ["a prefix", "not", "notes", 1000 + 250 + 100],
    ["after a space", "app", "my app", 1000 - 2 * 3 + 250],
    ["after a dash", "app", "my-app", 1000 - 6 + 250],
    ["after a middle dot", "lock", "vesk·lock", 1000 - 10 + 250],
    ["after a colon", "ok", "see:ok", 1000 - 8 + 250],
    ["inside a word", "tes", "notes", 1000 - 4],
    // n, one skipped, t, one skipped, s: the algorithm gives 384, not the worked 392.
    ["nts as a subsequence of notes", "nts", "notes", 400 - 8 * 2],
    ["a subsequence with no gaps after a break", "ab", "a-b", 400 - 8],
    ["a long gap floors at 1", "az", "a" + "x".repeat(100) + "z", 1],
    ["a missing letter", "ntx", "notes", -1],
    ["letters out of order", "ton", "not", -1],
  ])("%s", (_name, term, text, score) => {
    expect(matchTerm(term, text)).toBe(score);
  });
});

describe("matchScore", () => {
  it.each<[string, string, string, number]>([
    ["one term with the length penalty", "nts", "Notes", 384 - 0.25],
    ["two terms add up", "fire claude", "Fire Claude in vesk", 1350 + (1000 - 10 + 250) - 0.05 * 19],
    ["case doesn't matter", "NOTES", "notes", 1350 - 0.25],
    ["no terms score 0", "   ", "anything", 0],
    ["any missing term fails", "fire zzz", "Fire Claude", -1],
  ])("%s", (_name, query, text, score) => {
    expect(matchScore(query, text)).toBeCloseTo(score, 10);
  });

  it("ranks a prefix above any fuzzy match", () => {
    expect(matchScore("set", "Settings")).toBeGreaterThan(matchScore("set", "s-e-t") + 500);
  });
});

const noop = () => {};
const deps: PaletteDeps = {
  go: noop, newNote: noop, newSticky: noop, linkFolder: noop, setAppearance: noop, withLook: (a) => a,
  openHelp: noop, quickOpen: noop, lockApp: noop, lockVault: noop,
  launch: { claude: noop, continueLast: noop, codex: noop, continueCodex: noop, editor: noop, terminal: noop, explorer: noop },
};

function inputs(over: Partial<EntryInputs> = {}): EntryInputs {
  return { items: [], vaultUnlocked: false, appLockEnabled: false, dark: false, platform: "windows", ...over };
}
const ids = (query: string, input = inputs()) => chooseEntries(buildEntries(input, deps), query).map((s) => s.entry.id);

describe("exact words against scattered letters", () => {
  it("runs the sticky whose text holds the typed words before an action that only has their letters", () => {
    const sticky = makeItem({ kind: "sticky", title: "Saturday", body: `${"Errands for the weekend, in order. ".repeat(6)}Buy milk eggs and bread.` });
    const far = makeItem({ kind: "note", title: "Shop", body: `${"Long preamble before the list. ".repeat(9)}milk eggs` });
    const shown = ids("milk eggs", inputs({ items: [sticky, far] }));
    expect(shown.slice(0, 2).sort()).toEqual([`i:${far.id}`, `i:${sticky.id}`].sort());
  });
});

describe("the palette's entries", () => {
  it("builds actions by state, views and seven launch entries per folder with a path", () => {
    const project = makeItem({ kind: "project", title: "Vesk", data: { path: "C:\\code\\vesk" } });
    const bare = makeItem({ kind: "folder", title: "Nowhere" });
    const archived = makeItem({ kind: "project", title: "Old", archived: true, data: { path: "/old" } });
    const locked = makeItem({ kind: "secret", title: "Bank", locked: true });
    const entries = buildEntries(inputs({ items: [project, bare, archived, locked], vaultUnlocked: true, appLockEnabled: true, dark: true }), deps);
    const idList = entries.map((e) => e.id);
    expect(idList).toContain("a:lock-app");
    expect(idList).toContain("a:lock");
    expect(idList).not.toContain("a:unlock");
    expect(entries.find((e) => e.id === "a:theme")?.label).toBe("Switch to morning prep (light)");
    expect(idList.filter((id) => id.startsWith("v:"))).toHaveLength(11);
    expect(idList.filter((id) => id.startsWith("f:"))).toEqual([
      `f:c:${project.id}`, `f:k:${project.id}`, `f:codex:${project.id}`, `f:codex-last:${project.id}`,
      `f:e:${project.id}`, `f:t:${project.id}`, `f:x:${project.id}`,
    ]);
    expect(entries.find((e) => e.id === `f:x:${project.id}`)?.label).toBe("Show Vesk in Explorer");
    expect(idList).not.toContain(`i:${archived.id}`);
    expect(idList).not.toContain(`i:${locked.id}`);
    expect(idList).toContain(`i:${bare.id}`);
  });

  it("names the file manager by platform and offers the lockbox while locked", () => {
    const project = makeItem({ kind: "project", title: "Vesk", data: { path: "/code/vesk" } });
    const entries = buildEntries(inputs({ items: [project], platform: "linux" }), deps);
    expect(entries.find((e) => e.id.startsWith("f:x:"))?.label).toBe("Show Vesk in Files");
    expect(entries.map((e) => e.id)).toContain("a:unlock");
    expect(entries.find((e) => e.id === "a:theme")?.label).toBe("Switch to after service (dark)");
  });
});

describe("the kept entries", () => {
  it("give the same list while nothing changes and remake only replaced items", () => {
    const project = makeItem({ kind: "project", title: "Vesk", data: { path: "/code/vesk" } });
    const note = makeItem({ title: "Plan" });
    const cache = createEntryCache(deps);
    const items = [project, note];
    const kept = cache.entries(inputs({ items, platform: "linux" }));
    expect(cache.entries(inputs({ items, platform: "linux" }))).toBe(kept);

    // The store replaces an item it changes: only that one's entry is made again.
    const renamed = { ...note, title: "Plan B" };
    const next = cache.entries(inputs({ items: [project, renamed], platform: "linux" }));
    expect(next.map((e) => e.id)).toEqual(buildEntries(inputs({ items: [project, renamed], platform: "linux" }), deps).map((e) => e.id));
    const byId = (list: typeof next, id: string) => list.find((e) => e.id === id);
    expect(byId(next, `i:${note.id}`)?.label).toBe("Plan B");
    expect(byId(next, `i:${project.id}`)).toBe(byId(kept, `i:${project.id}`));
    expect(byId(next, `f:c:${project.id}`)).toBe(byId(kept, `f:c:${project.id}`));

    // A new platform renames the file manager in every launch entry; a state flag changes the actions.
    const windows = cache.entries(inputs({ items: [project, renamed], platform: "windows" }));
    expect(byId(windows, `f:x:${project.id}`)?.label).toBe("Show Vesk in Explorer");
    const unlocked = cache.entries(inputs({ items: [project, renamed], platform: "windows", vaultUnlocked: true }));
    expect(unlocked.map((e) => e.id)).toContain("a:lock");
    expect(chooseEntries(unlocked, "")).toBe(chooseEntries(unlocked, " "));
  });
});

describe("an item's entry", () => {
  afterEach(() => vi.useRealTimers());

  it("goes to its item's view when run, and tells its age as of when its row shows", () => {
    vi.useFakeTimers();
    vi.setSystemTime(10 * 3_600_000);
    const go = vi.fn();
    const note = makeItem({ title: "Plan", updatedAt: 10 * 3_600_000 });
    const sub = makeItem({ kind: "subscription", title: "Music", data: { amount: 9, currency: "EUR" } });
    const entries = createEntryCache({ ...deps, go }).entries(inputs({ items: [note, sub] }));
    const entry = (id: string) => entries.find((e) => e.id === `i:${id}`)!;
    expect(entry(note.id).meta).toBe("Edited just now");
    vi.setSystemTime(12 * 3_600_000);
    expect(entry(note.id).meta).toBe("Edited 2h ago");
    expect(entry(sub.id).meta).toBe("€9 monthly");
    entry(sub.id).run();
    expect(go).toHaveBeenCalledWith({ view: "subs", id: sub.id });
    expect([entry(note.id).label, entry(note.id).group, entry(note.id).updatedAt]).toEqual(["Plan", "Note", 10 * 3_600_000]);
  });
});

describe("choosing entries", () => {
  it("shows Recent, actions and views for an empty query, newest first, without launch entries", () => {
    const items = Array.from({ length: 8 }, (_, n) =>
      makeItem({ kind: n === 0 ? "project" : "note", title: `T${n}`, updatedAt: 100 + n, data: n === 0 ? { path: "/p" } : {} }));
    const shown = chooseEntries(buildEntries(inputs({ items }), deps), "  ");
    const recent = shown.filter((s) => s.group === "Recent").map((s) => s.entry.label);
    expect(recent).toEqual(["T7", "T6", "T5", "T4", "T3", "T2"]);
    expect(shown.some((s) => s.entry.id.startsWith("f:"))).toBe(false);
    expect(shown[6].entry.id).toBe("a:note");
    expect(shown[shown.length - 1].entry.id).toBe("v:settings");
  });

  it("shows only the items there are under Recent", () => {
    const shown = chooseEntries(buildEntries(inputs({ items: [makeItem({ title: "One" })] }), deps), "");
    expect(shown.filter((s) => s.group === "Recent")).toHaveLength(1);
  });

  it("lists actions and launch entries for a lone >, boosts counted, ties in list order", () => {
    const project = makeItem({ kind: "project", title: "Vesk", data: { path: "/v" } });
    const got = ids(">", inputs({ items: [project] }));
    expect(got.every((id) => id.startsWith("a:") || id.startsWith("f:"))).toBe(true);
    // Every action scores 1; launch entries 1 + boost - 60 sit below them, by boost.
    const launch = got.filter((id) => id.startsWith("f:"));
    expect(launch).toEqual([`f:c:${project.id}`, `f:codex:${project.id}`, `f:k:${project.id}`,
      `f:codex-last:${project.id}`, `f:e:${project.id}`, `f:t:${project.id}`, `f:x:${project.id}`]);
    const actions = got.filter((id) => id.startsWith("a:"));
    expect(actions[0]).toBe("a:note");
    expect(got.indexOf(actions[actions.length - 1])).toBeLessThan(got.indexOf(launch[0]));
  });

  it("finds the theme switch and the looks for > theme, never Settings", () => {
    const got = ids("> theme");
    expect(got).toContain("a:theme");
    expect(got.filter((id) => id.startsWith("a:look-"))).toHaveLength(6);
    expect(got).not.toContain("v:settings");
  });

  it("puts an equally matched item 100 above a Fire Claude entry", () => {
    const project = makeItem({ kind: "project", title: "Fire Claude in Vesk", data: { path: "/v" } });
    const other = makeItem({ kind: "project", title: "Vesk", data: { path: "/w" } });
    const shown = chooseEntries(buildEntries(inputs({ items: [project, other] }), deps), "fire claude");
    expect(shown[0].entry.id).toBe(`i:${project.id}`);
    expect(shown[1].entry.id).toBe(`f:c:${other.id}`);
  });

  it("keeps the first 50 of many matches", () => {
    const items = Array.from({ length: 80 }, (_, n) => makeItem({ title: `Recipe ${n}` }));
    const shown = chooseEntries(buildEntries(inputs({ items }), deps), "recipe");
    expect(shown).toHaveLength(50);
    expect(shown[0].entry.label).toBe("Recipe 0");
    expect(shown[49].entry.label).toBe("Recipe 49");
  });

  it("searches an item's tags and a note's opening body", () => {
    const note = makeItem({ title: "Plan", tags: ["kitchen"], body: "x".repeat(390) + " mise en place " + "y".repeat(50) });
    expect(ids("kitchen", inputs({ items: [note] }))).toContain(`i:${note.id}`);
    expect(ids("mise", inputs({ items: [note] }))).toContain(`i:${note.id}`);
    const deep = makeItem({ title: "Deep", body: "x".repeat(400) + "mise" });
    expect(ids("mise", inputs({ items: [deep] }))).not.toContain(`i:${deep.id}`);
  });

  it("keeps no lower-cased text per item: an opening makes it once, scored as label and keywords", () => {
    const note = makeItem({ title: "Mise En Place", tags: ["Kitchen"], body: "Stock FIRST, then the sauce" });
    const entries = buildEntries(inputs({ items: [note] }), deps);
    const entry = entries.find((e) => e.id === `i:${note.id}`)!;
    expect(entry.hay).toBeUndefined();
    const hays = createHays();
    const hay = hays.of(entry);
    expect(hay).toEqual({ lower: "mise en place kitchen stock first, then the sauce", length: 49 });
    expect(hays.of(entry)).toBe(hay);
    const shown = chooseEntries(entries, "first", hays);
    expect(shown[0].entry).toBe(entry);
  });
});

describe("full-text hits", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("waits for two characters, no >, and 120 ms of quiet", async () => {
    const search = vi.fn(async () => [] as SearchHit[]);
    const hits = createHitSearch(search, () => {});
    hits.update("a");
    hits.update("> theme");
    await vi.advanceTimersByTimeAsync(500);
    expect(search).not.toHaveBeenCalled();
    hits.update("fi");
    await vi.advanceTimersByTimeAsync(100);
    hits.update(" fir ");
    await vi.advanceTimersByTimeAsync(119);
    expect(search).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(search.mock.calls).toEqual([["fir", 12]]);
  });

  it("drops a reply that arrives after a newer query, and a failure gives none", async () => {
    const replies: ((h: SearchHit[]) => void)[] = [];
    const got: string[][] = [];
    const hits = createHitSearch(
      () => new Promise<SearchHit[]>((resolve) => replies.push(resolve)),
      (h) => got.push(h.map((x) => x.id)),
    );
    hits.update("old");
    await vi.advanceTimersByTimeAsync(120);
    hits.update("new");
    await vi.advanceTimersByTimeAsync(120);
    replies[1]([{ kind: "item", id: "n", title: "", snippet: "", rank: 1 }]);
    replies[0]([{ kind: "item", id: "o", title: "", snippet: "", rank: 1 }]);
    await vi.advanceTimersByTimeAsync(0);
    expect(got).toEqual([["n"]]);

    const failing = createHitSearch(() => Promise.reject("boom"), (h) => got.push(h.map((x) => x.id)));
    failing.update("xx");
    await vi.advanceTimersByTimeAsync(120);
    expect(got[got.length - 1]).toEqual([]);
  });

  it("turns hits into entries, dropping items already shown", () => {
    const project = makeItem({ kind: "project", title: "Vesk", data: { path: "/code/vesk" } });
    const opened: string[] = [];
    const entries = hitEntries([
      { kind: "item", id: "shown", title: "Shown", snippet: "", rank: 1, itemKind: "note" },
      { kind: "item", id: "s1", title: "", snippet: "a <mark>b</mark>", rank: 1, itemKind: "sticky" },
      { kind: "item", id: "n1", title: "", snippet: "", rank: 1 },
      { kind: "session", id: "x", title: "", snippet: "", rank: 1, session: { cwd: "/code/vesk/" } as never },
    ], new Set(["i:shown"]), [project], { go: () => {}, openSession: (_s, t) => opened.push(t) });
    expect(entries.map((e) => [e.id, e.label, e.where])).toEqual([
      ["t:s1", "Sticky note", "Sticky note"],
      ["t:n1", "Untitled", "Note"],
      ["s:x", "Untitled session", "Vesk"],
    ]);
    entries[2].run();
    expect(opened).toEqual(["Vesk"]);
  });

  it.each<[string, { text: string; marked: boolean }[]]>([
    ["plain", [{ text: "plain", marked: false }]],
    ["a <mark>b</mark> c", [{ text: "a ", marked: false }, { text: "b", marked: true }, { text: " c", marked: false }]],
    ["<mark>x</mark><mark>y</mark>", [{ text: "x", marked: true }, { text: "y", marked: true }]],
    ["<b>bold</b> <mark>open", [{ text: "<b>bold</b> <mark>open", marked: false }]],
  ])("splits the snippet %j", (snippet, parts) => {
    expect(snippetParts(snippet)).toEqual(parts);
  });
});
