import { describe, expect, it } from "vitest";
import type { SessionSummary } from "../../wire/records";
import { makeItem } from "../../test/makeItem";
import { BENTO_TILES, bentoColumns, packBento, tileSize } from "./bento";
import { gridMove } from "./gridNav";
import { counts, greetingFor, greetingLine, quickNote, stations } from "./homeData";
import { boardColumns, boardLine, moveText, newestSessionIn, ticketsText } from "./board";
import { launcherTiles, resultsText, searchHeading, searchTiles, toneOf, typedCharacter } from "./launcher";
import { addedText, dayHeading, groupByDay, timelineEntries } from "./timeline";

// The run pins TZ=UTC and en-US.
const at = (iso: string) => Date.parse(iso);

describe("greeting", () => {
  it.each<[string, string, string]>([
    ["2026-03-18T04:59:00Z", "", "Burning the midnight oil."],
    ["2026-03-18T05:00:00Z", "", "Good morning."],
    ["2026-03-18T05:00:00Z", "  Ana ", "Good morning, Ana."],
    ["2026-03-18T12:00:00Z", "Ana", "Good afternoon, Ana."],
    ["2026-03-18T17:00:00Z", "", "Good evening."],
  ])("%s with %j", (time, name, want) => {
    expect(greetingLine(greetingFor(at(time), name))).toBe(want);
  });
  it("keeps the name apart for emphasis", () => {
    expect(greetingFor(at("2026-03-18T05:00:00Z"), "Ana")).toEqual({ text: "Good morning", name: "Ana" });
  });
});

describe("quickNote", () => {
  const eighty = "a".repeat(79) + "b";
  it.each<[string, string, { title: string; body: string } | null]>([
    ["blank", "  \n ", null],
    ["one line of 80", eighty, { title: eighty, body: "" }],
    ["81 characters", eighty + "c", { title: "a".repeat(72) + "…", body: eighty + "c" }],
    ["two lines", "Buy milk\nand eggs", { title: "Buy milk", body: "Buy milk\nand eggs" }],
    ["padded one line", "  Call Bo  ", { title: "Call Bo", body: "" }],
    ["an emoji across the cut", "a".repeat(71) + "😀" + "b".repeat(20), { title: "a".repeat(71) + "😀…", body: "a".repeat(71) + "😀" + "b".repeat(20) }],
    ["80 emoji count as 80 characters", "😀".repeat(80), { title: "😀".repeat(80), body: "" }],
  ])("%s", (_, text, want) => {
    const got = quickNote(text);
    if (want === null) expect(got).toBeNull();
    else expect(got).toEqual({ kind: "note", ...want, tags: ["inbox"] });
  });
});

describe("stations and counts", () => {
  const a = makeItem({ kind: "project", title: "A", updatedAt: 100, data: { path: "/w/a" } });
  const b = makeItem({ kind: "project", title: "B", updatedAt: 300, data: { path: "  " } });
  const p = makeItem({ kind: "project", title: "P", updatedAt: 1, pinned: true, data: {} });
  const gone = makeItem({ kind: "project", data: { status: "archived" } });
  it("orders pinned first, then by the later of edit and session", () => {
    const list = stations([a, b, p, gone], { "/w/a": { sessionCount: 3, lastActive: 500 } });
    expect(list.map((s) => [s.item.title, s.sessions, s.path])).toEqual([["P", 0, null], ["A", 3, "/w/a"], ["B", 0, null]]);
  });
  it("counts what isn't archived", () => {
    expect(counts([a, gone, makeItem({ kind: "secret" }), makeItem({ kind: "subscription", data: { status: "paused" } }),
      makeItem({ kind: "subscription" }), makeItem({ kind: "note", archived: true })]))
      .toEqual({ projects: 1, notes: 0, logins: 1, subscriptions: 1, folders: 0 });
  });
});

describe("bento packing", () => {
  const all = () => true;
  const spans = (rows: { id: string; span: number }[][]) => rows.map((r) => r.map((t) => `${t.id} ${t.span}`).join(" + "));
  it("at 12 columns", () => {
    expect(spans(packBento(all, 12))).toEqual([
      "clock 5 + capture 7", "rail 8 + lockbox 4", "stations 5 + due 4 + stats 3", "notes 7 + pinned 5",
    ]);
  });
  it("at 6 columns halves spans and fills each row", () => {
    const rows = packBento(all, 6);
    expect(rows.every((r) => r.reduce((n, t) => n + t.span, 0) === 6)).toBe(true);
    expect(spans(rows)[0]).toBe("clock 3 + capture 3");
    expect(rows.flat().map((t) => t.id)).toEqual(BENTO_TILES.map((t) => t.id));
  });
  it("at 1 column gives each tile a row", () => {
    expect(spans(packBento(all, 1))).toEqual(BENTO_TILES.map((t) => `${t.id} 1`));
  });
  it("hands spare columns to the tiles that grow most", () => {
    expect(spans(packBento((id) => id === "clock" || id === "lockbox", 12))).toEqual(["clock 7 + lockbox 5"]);
    expect(spans(packBento((id) => id === "rail", 12))).toEqual(["rail 12"]);
  });
  it.each<[number, number]>([[1200, 12], [880, 12], [879, 6], [520, 6], [519, 1]])("%d px → %d columns", (w, c) => {
    expect(bentoColumns(w)).toBe(c);
  });
  it("sizes tiles by their pixel width", () => {
    expect(tileSize(12, 12, 1200)).toBe("xl");
    expect(tileSize(3, 12, 1200)).toBe("s");
    expect(tileSize(4, 12, 1200)).toBe("m");
    expect(tileSize(5, 12, 1200)).toBe("l");
  });
});

describe("the launcher", () => {
  it("picks a tone from the title's hash", () => {
    // h = 31·h + code: "a" → 97 → herb; "" → 0 → accent.
    expect(toneOf("")).toBe("accent");
    expect(toneOf("a")).toBe("saffron");
    expect(toneOf("ab")).toBe(["accent", "herb", "saffron", "tomato", "ink"][(97 * 31 + 98) % 5]);
    const long = "x".repeat(500);
    expect(["accent", "herb", "saffron", "tomato", "ink"]).toContain(toneOf(long));
  });
  const tiles = launcherTiles({
    stations: stations([makeItem({ kind: "project", title: "Vesk", data: { path: "/w/vesk" } })], null),
    items: [makeItem({ kind: "folder", title: "Downloads", data: { path: "/home/d" } })],
    fileManager: "Files",
    vault: { initialized: true, unlocked: false },
  });
  it("lays out stations, shelves and actions", () => {
    expect(tiles.map((t) => t.group)).toEqual(["Stations", "Pantry shelves", ...Array(8).fill("Actions")]);
    expect(tiles[1]).toMatchObject({ verb: "open it in Files", action: { do: "reveal", path: "/home/d" }, fire: true });
    expect(tiles.find((t) => t.title === "Lockbox")?.subtitle).toBe("Locked");
  });
  it("searches best first and ends with the new-note tile", () => {
    const found = searchTiles(tiles, " ves ");
    expect(found[0].title).toBe("Vesk");
    expect(found[found.length - 1]).toMatchObject({ title: "New note “ves”", action: { do: "newNote", title: "ves" } });
    expect(searchTiles(tiles, "zzqx").map((t) => t.title)).toEqual(["New note “zzqx”"]);
    expect(searchTiles(tiles, "")).toBe(tiles);
  });
  it("heads the results and says how many there are", () => {
    const found = searchTiles(tiles, "ves");
    expect(searchHeading("ves", found)).toBe("Best matches");
    expect(resultsText(found, found[0])).toBe(`${found.length - 1} matches. Enter to open the station: Vesk.`);
    const none = searchTiles(tiles, " zzqx ");
    expect(searchHeading(" zzqx ", none)).toBe("Nothing called “zzqx”");
    expect(resultsText(none, null)).toBe("0 matches.");
  });
  it.each<[string, { ctrlKey?: boolean; metaKey?: boolean; altKey?: boolean }, string | null]>([
    ["v", {}, "v"], ["V", {}, "V"], ["é", {}, "é"], ["😀", {}, "😀"], [" ", {}, " "],
    ["v", { ctrlKey: true }, null], ["v", { metaKey: true }, null], ["v", { altKey: true }, null],
    ["Enter", {}, null], ["ArrowDown", {}, null], ["Backspace", {}, null],
  ])("%j with %j types %j", (key, mods, want) => {
    expect(typedCharacter({ key, ctrlKey: false, metaKey: false, altKey: false, ...mods })).toBe(want);
  });
});

describe("the board", () => {
  const project = (title: string, status: string | undefined, path?: string) =>
    makeItem({ kind: "project", title, data: { ...(status ? { status } : {}), ...(path ? { path } : {}) } });
  const list = stations([
    project("Vesk", "active", "/w/vesk"), project("Tide", "paused"), project("Field", "shipped"),
    project("Bare", undefined), project("Odd", "someday"),
  ], null);
  it("puts stations in columns by status, an unknown one in none", () => {
    expect(boardColumns(list).map((c) => c.map((s) => s.item.title).sort())).toEqual([["Bare", "Vesk"], ["Tide"], ["Field"]]);
    expect(boardLine(list)).toBe("5 stations on the board · 2 active · 1 paused · 1 shipped");
    expect(boardLine(list.filter((s) => s.item.title === "Tide"))).toBe("1 station on the board · 0 active · 1 paused · 0 shipped");
  });
  it("finds the newest session run in a station's folder", () => {
    const s = (id: string, cwd: string | null, updatedAt: number) => ({ id, cwd, updatedAt, title: id } as SessionSummary);
    const sessions = [s("a", "/w/other", 900), s("b", "/W/Vesk/", 500), s("c", "/w/vesk", 700), s("d", null, 999)];
    expect(newestSessionIn("/w/vesk", sessions)?.id).toBe("c");
    expect(newestSessionIn("/w/none", sessions)).toBeNull();
    expect(newestSessionIn(null, sessions)).toBeNull();
    expect(newestSessionIn("/w/vesk", null)).toBeNull();
  });
  it.each<[string, string]>([
    ["archived", "Archived Vesk. It's still in Projects."],
    ["paused", "Moved Vesk to Paused"],
    ["active", "Moved Vesk to Active"],
  ])("moving to %s says %j", (status, want) => expect(moveText("Vesk", status)).toBe(want));
  it.each<[number, string]>([[0, "No tickets"], [1, "1 ticket"], [4, "4 tickets"]])("%d → %s", (n, want) => {
    expect(ticketsText(n)).toBe(want);
  });
});

describe("gridMove", () => {
  // Two rows: three items, then two offset to the right.
  const boxes = [
    { left: 0, top: 0, width: 100, height: 50 }, { left: 110, top: 0, width: 100, height: 50 },
    { left: 220, top: 2, width: 100, height: 50 }, { left: 150, top: 60, width: 100, height: 50 },
    { left: 260, top: 61, width: 100, height: 50 },
  ];
  it.each<[number, string, number | null]>([
    [0, "ArrowRight", 1], [0, "ArrowLeft", 0], [4, "ArrowRight", 4], [0, "ArrowDown", 3],
    [2, "ArrowDown", 4], [3, "ArrowUp", 1], [4, "ArrowUp", 2], [0, "ArrowUp", 0], [3, "ArrowDown", 3],
    [2, "Home", 0], [0, "End", 4], [0, "Enter", null],
  ])("from %d, %s → %s", (from, key, want) => expect(gridMove(boxes, from, key)).toBe(want));
});

describe("the timeline", () => {
  const now = at("2026-03-18T15:00:00Z");
  const session = (id: string, updatedAt: number) => ({ id, updatedAt } as SessionSummary);
  it("shows a note made and edited within five minutes once", () => {
    const quick = makeItem({ kind: "note", title: "Quick", createdAt: now - 3_600_000, updatedAt: now - 3_600_000 + 240_000 });
    const worked = makeItem({ kind: "note", title: "Worked", createdAt: now - 3 * 86_400_000, updatedAt: now - 60_000 });
    const e = timelineEntries([session("s1", now - 1000)], [quick, worked], now);
    expect(e.map((x) => x.type)).toEqual(["session", "edit", "added", "added"]);
    expect(e.filter((x) => x.type === "edit").map((x) => x.type === "edit" && x.note.title)).toEqual(["Worked"]);
  });
  it("puts three logins added today in one entry in the lockbox", () => {
    const logins = [1, 2, 3].map((i) => makeItem({ kind: "secret", locked: true, title: "", createdAt: now - i * 60_000, updatedAt: now - i * 60_000 }));
    const e = timelineEntries([], logins, now);
    expect(e).toHaveLength(1);
    expect(e[0].type === "added" && addedText(e[0].kind, e[0].items)).toEqual({
      title: "Added 3 logins", line: "In the lockbox", label: "Added 3 logins",
    });
  });
  it("leaves out items older than the window and names a single add", () => {
    const old = makeItem({ kind: "project", createdAt: now - 40 * 86_400_000, updatedAt: now - 40 * 86_400_000 });
    const one = makeItem({ kind: "folder", title: "Shelf", createdAt: now - 5000, updatedAt: now - 5000 });
    const e = timelineEntries([], [old, one], now);
    expect(e).toHaveLength(1);
    expect(e[0].type === "added" && addedText(e[0].kind, e[0].items)).toEqual({ title: "Shelf", line: "New folder", label: "Added: Shelf" });
    expect(groupByDay(timelineEntries([session("a", now), session("b", now - 86_400_000)], [], now)).length).toBe(2);
  });
  it.each<[string, string, string]>([
    ["2026-03-18T01:00:00Z", "Today", ""],
    ["2026-03-17T23:00:00Z", "Yesterday", ""],
    ["2026-03-13T10:00:00Z", "Friday", "Mar 13"],
    ["2026-03-01T10:00:00Z", "Sun, Mar 1", ""],
    ["2025-12-30T10:00:00Z", "Tue, Dec 30", "2025"],
  ])("heads %s as %s", (time, title, aside) => expect(dayHeading(at(time), now)).toEqual({ title, aside }));
});
