import { describe, expect, it } from "vitest";
import { makeItem } from "../../test/makeItem";
import { noteRowFacts, rankNotes, selectedNote, tagChips } from "./noteList";
import { addTag, tagSuggestions } from "../../widgets/tags";
import { applyLink, applySlash, linkRows, slashRows } from "./writerMenus";

const TABLE = "| Column | Column | Column |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |\n";

describe("the notes list", () => {
  const groceries = makeItem({ title: "Groceries", body: "milk and bread", updatedAt: 5 });
  const bakery = makeItem({ title: "Bakery visits", body: "", updatedAt: 9 });
  const diary = makeItem({ title: "Diary", body: "Bought BREAD today", updatedAt: 7, pinned: true });
  const notes = [groceries, bakery, diary];

  it("ranks title matches above body matches and drops the rest", () => {
    expect(rankNotes(notes, "bread", null).map((n) => n.title)).toEqual(["Groceries", "Diary"]);
    const withTitle = [...notes, makeItem({ title: "Bread recipes", updatedAt: 1 })];
    expect(rankNotes(withTitle, "bread", null).map((n) => n.title)).toEqual(["Bread recipes", "Groceries", "Diary"]);
    expect(rankNotes(notes, "zzz", null)).toEqual([]);
  });

  it("puts pinned notes first, then the newest, and filters by tag", () => {
    expect(rankNotes(notes, "  ", null).map((n) => n.title)).toEqual(["Diary", "Bakery visits", "Groceries"]);
    const tagged = [makeItem({ tags: ["work"], title: "W" }), makeItem({ tags: ["home"] })];
    expect(rankNotes(tagged, "", "work").map((n) => n.title)).toEqual(["W"]);
  });

  it("counts tag chips, most used first, at most 14", () => {
    const many = Array.from({ length: 20 }, (_, i) => makeItem({ tags: [`t${String(i).padStart(2, "0")}`, "all"] }));
    const chips = tagChips(many);
    expect(chips).toHaveLength(14);
    expect(chips[0]).toEqual({ tag: "all", count: 20 });
    expect(chips[1]).toEqual({ tag: "t00", count: 1 });
  });

  it("describes a row by its tasks and first line, else its canvas, else empty", () => {
    expect(noteRowFacts(makeItem({ body: "# Plan\n- [x] a\n- [ ] b" }))).toEqual({ tasks: { done: 1, total: 2 }, line: "Plan" });
    expect(noteRowFacts(makeItem({ data: { canvas: { version: 1, nodes: [] } } })).line).toBe("Planning canvas");
    expect(noteRowFacts(makeItem()).line).toBe("Empty note");
  });

  it("selects the route's note, the first without an id, none for an unknown id", () => {
    expect(selectedNote(notes, undefined)).toBe(groceries);
    expect(selectedNote(notes, diary.id)).toBe(diary);
    expect(selectedNote(notes, "nope")).toBeNull();
  });
});

describe("tags", () => {
  it.each([
    [[], "#Work", ["work"]],
    [["work"], " WORK ", ["work"]],
    [["a"], "#", ["a"]],
    [["a"], "##b", ["a", "#b"]],
  ])("addTag(%j, %j)", (tags, raw, want) => {
    expect(addTag(tags, raw)).toEqual(want);
  });
  it("suggests every other tag, sorted", () => {
    expect(tagSuggestions([makeItem({ tags: ["b", "a"] }), makeItem({ tags: ["c", "a"] })], ["c"])).toEqual(["a", "b"]);
  });
});

describe("slash commands", () => {
  it("filters by id or label, best first", () => {
    expect(slashRows("").map((c) => c.id)).toHaveLength(11);
    expect(slashRows("ta")[0].id).toBe("table");
    expect(slashRows("head").map((c) => c.id)).toEqual(["h1", "h2", "h3"]);
    expect(slashRows("zzz")).toEqual([]);
  });

  it.each([
    ["table at a line start", "a\n/ta", 2, "table", `a\n${TABLE}`, 4],
    ["table mid-line", "a /ta", 2, "table", `a \n${TABLE}`, 5],
    ["code block", "/co", 0, "code", "```\n\n```\n", 4],
    ["divider", "x /di", 2, "divider", "x \n---\n", 7],
    ["to-do keeps the rest", "/to rest", 0, "todo", "- [ ]  rest", 6],
    ["link", "/link", 0, "link", "[[", 2],
  ])("%s", (_n, text, start, id, want, caret) => {
    const caretAt = text.indexOf(" rest") >= 0 ? 3 : text.length;
    expect(applySlash(text, start, caretAt, id)).toEqual({ text: want, caret });
  });

  it("writes date and time in British order without a line break", () => {
    const now = new Date(2026, 11, 14, 9, 5);
    expect(applySlash("On /da", 3, 6, "date", now).text).toBe("On 14 December 2026");
    expect(applySlash("At /ti", 3, 6, "time", now).text).toBe("At 09:05");
  });
});

describe("link menu", () => {
  const me = makeItem({ title: "Me" });
  const groceries = makeItem({ title: "Groceries", updatedAt: 50 });
  const project = makeItem({ kind: "project", title: "Grove", updatedAt: 60 });
  const secret = makeItem({ kind: "secret", title: "Grocer login" });
  const archived = makeItem({ title: "Grocery archive", archived: true });
  const items = [me, groceries, project, secret, archived];

  it("offers linkable live items and a create row when no title is exact", () => {
    const rows = linkRows(items, "Groc", me.id);
    expect(rows.map((r) => ("item" in r ? r.item.title : `+${r.create}`))).toEqual(["Groceries", "+Groc"]);
    expect(linkRows(items, "groceries", me.id).map((r) => ("item" in r ? r.item.title : "+"))).toEqual(["Groceries"]);
    expect(linkRows(items, "", me.id).map((r) => ("item" in r ? r.item.title : "+"))).toEqual(["Grove", "Groceries"]);
  });

  it("replaces the trigger with the link and drops a closing pair after the caret", () => {
    expect(applyLink("see [[Gro]] now", 4, 9, groceries, items)).toEqual({ text: "see [[Groceries]] now", caret: 17 });
    expect(applyLink("see [[Gro", 4, 9, groceries, items)).toEqual({ text: "see [[Groceries]]", caret: 17 });
  });
});

describe("search as you type", () => {
  it("gives the same list narrowing forward and deleting back as from scratch", () => {
    const notes = ["Bread", "Bakery", "Brie", "Cheddar"].map((title, i) =>
      makeItem({ title, body: i === 3 ? "goes with bread and brie" : "", updatedAt: 10 - i }));
    const fresh = (q: string) => rankNotes([...notes], q, null).map((n) => n.title);
    for (const q of ["b", "br", "bre", "brea", "bread", "brea", "br", "b", "br", "bri"]) {
      expect(rankNotes(notes, q, null).map((n) => n.title)).toEqual(fresh(q));
    }
  });
});
