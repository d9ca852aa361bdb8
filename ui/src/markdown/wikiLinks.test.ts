import { describe, expect, it } from "vitest";
import { makeItem } from "../test/makeItem";
import { backlinksOf, CANVAS_BACKLINK, linkSnippet, outgoingLinkIds } from "./itemLinks";
import { countTasks, toggleTask } from "./tasks";
import { linkTrigger, slashTrigger } from "./triggers";
import { findWikiLinks, linkSelection, parseWikiLink, resolveWikiLink, wikiLinkText } from "./wikiLinks";

const a160 = "a".repeat(160);
const a161 = "a".repeat(161);

describe("findWikiLinks", () => {
  it.each([
    ["plain", "See [[Alpha]] now", [["Alpha", 4, 13]]],
    ["two in order", "[[A]] and [[B]]", [["A", 0, 5], ["B", 10, 15]]],
    ["inline code skipped", "`[[Code]]` then [[Real]]", [["Real", 16, 24]]],
    ["fenced block skipped", "x\n```\n[[In]]\n```\n[[Out]]", [["Out", 17, 24]]],
    ["open fence runs to the end", "```\n[[In]]", []],
    ["a fence opens only at the start of a line", "a ``` b [[In]]", [["In", 8, 14]]],
    ["a tilde fence, closed by its own mark", "~~~\n[[In]]\n```\n~~~~\n[[Out]]", [["Out", 20, 27]]],
    ["a backtick in the info text makes no fence", "``` a`b\n[[In]]", [["In", 8, 14]]],
    ["160 characters", `[[${a160}]]`, [[a160, 0, 164]]],
    ["161 characters", `[[${a161}]]`, []],
    ["a blank target dropped", "[[  ]] [[ |label]] [[B]]", [["B", 19, 24]]],
    ["no line break inside", "[[A\nB]]", []],
    ["offsets after a code span count from the whole text", "`x` [[Y]]", [["Y", 4, 9]]],
  ])("%s", (_name, text, want) => {
    expect(findWikiLinks(text).map((l) => [l.title, l.start, l.end])).toEqual(want);
  });
});

describe("parseWikiLink", () => {
  it.each([
    ["Bank", { title: "Bank", kind: null, label: null }],
    ["login:Bank", { title: "Bank", kind: "secret", label: null }],
    ["LOGIN : Bank ", { title: "Bank", kind: "secret", label: null }],
    ["sub:Music", { title: "Music", kind: "subscription", label: null }],
    ["foo: bar", { title: "foo: bar", kind: null, label: null }],
    ["note:Plan| the plan ", { title: "Plan", kind: "note", label: "the plan" }],
    ["Plan|  ", { title: "Plan", kind: null, label: null }],
    ["a|b|c", { title: "a", kind: null, label: "b|c" }],
  ])("%s", (inner, want) => {
    expect(parseWikiLink(inner)).toEqual(want);
  });
});

describe("resolveWikiLink", () => {
  const lower = makeItem({ title: "bank" });
  const secret = makeItem({ kind: "secret", title: "Bank" });
  const exact = makeItem({ title: "Bank " });
  const items = [lower, secret, exact];

  it("takes an exact-case match over an earlier case-insensitive one", () => {
    expect(resolveWikiLink(items, { title: "Bank", kind: null })?.id).toBe(secret.id);
    expect(resolveWikiLink([lower, exact], { title: "Bank", kind: null })?.id).toBe(exact.id);
    expect(resolveWikiLink([lower, exact], { title: "BANK", kind: null })?.id).toBe(lower.id);
  });

  it("keeps to the kind when the link names one", () => {
    expect(resolveWikiLink(items, parseWikiLink("login:bank"))?.id).toBe(secret.id);
    expect(resolveWikiLink(items, parseWikiLink("project:Bank"))).toBeNull();
  });

  it("never lands on a locked or binned item", () => {
    const locked = makeItem({ kind: "secret", title: "Vault", locked: true });
    const binned = makeItem({ title: "Vault", deletedAt: 5 });
    expect(resolveWikiLink([locked, binned], { title: "Vault", kind: null })).toBeNull();
    expect(resolveWikiLink([locked, binned], { title: "", kind: null })).toBeNull();
  });
});

describe("wikiLinkText and linkSelection", () => {
  it("names the kind only when another kind shares the title", () => {
    const note = makeItem({ title: " Bank " });
    const secret = makeItem({ kind: "secret", title: "bank" });
    const other = makeItem({ title: "Groceries" });
    expect(wikiLinkText(note, [note, other])).toBe("[[Bank]]");
    expect(wikiLinkText(note, [note, secret])).toBe("[[note:Bank]]");
    expect(wikiLinkText(note, [note, { ...secret, locked: true }])).toBe("[[Bank]]");
  });

  const target = makeItem({ kind: "project", title: "Vesk" });
  it("links the selected words with a label", () => {
    expect(linkSelection("ship the app today", 5, 12, target)).toBe("ship [[project:Vesk|the app]] today");
  });
  it.each([
    ["an empty range", "abc", 1, 1, target],
    ["a range past the end", "abc", 1, 9, target],
    ["a negative start", "abc", -1, 2, target],
    ["blank words", "a   b", 1, 4, target],
    ["a blank title", "abc", 0, 2, { kind: "note", title: "  " }],
    ["brackets in the words", "a [b] c", 2, 5, target],
    ["a bar in the words", "a|b", 0, 3, target],
    ["a line feed in the words", "a\nb", 0, 3, target],
    ["a bracket in the title", "abc", 0, 2, { kind: "note", title: "x]" }],
    ["an inner text over 160", "w".repeat(160), 0, 160, target],
  ] as const)("refuses %s", (_n, text, start, end, item) => {
    expect(linkSelection(text, start, end, item)).toBeNull();
  });
});

describe("triggers", () => {
  it.each([
    ["go [[Gro", 8, { start: 3, query: "Gro" }],
    ["[[", 2, { start: 0, query: "" }],
    ["[[a]] b", 7, null],
    ["[[a\nb", 5, null],
    [`[[${"q".repeat(81)}`, 83, null],
    [`[[${"q".repeat(80)}`, 82, { start: 0, query: "q".repeat(80) }],
    ["no link", 7, null],
    ["[[Gro]] x", 5, { start: 0, query: "Gro" }],
    [`${"long text ".repeat(5000)}[[Gro`, 50005, { start: 50000, query: "Gro" }],
    [`[[open ${"x".repeat(90)}`, 97, null],
  ])("linkTrigger(%j, %d)", (text, caret, want) => {
    expect(linkTrigger(text, caret)).toEqual(want);
  });

  it.each([
    ["/ta", 3, { start: 0, query: "ta" }],
    ["line\n/h1", 8, { start: 5, query: "h1" }],
    ["a (/co", 6, { start: 3, query: "co" }],
    ["word /", 6, { start: 5, query: "" }],
    ["path/ta", 7, null],
    ["/ta-x", 5, null],
    ["/ta more", 8, null],
    [`${"long text ".repeat(5000)}/ta`, 50003, { start: 50000, query: "ta" }],
    ["/", 1, { start: 0, query: "" }],
  ])("slashTrigger(%j, %d)", (text, caret, want) => {
    expect(slashTrigger(text, caret)).toEqual(want);
  });
});

describe("task boxes", () => {
  const source = "- [ ] one\n* [x] two\n  + [ ] three\n1. [X] four\n2) [ ] five\n-[ ] not\n- [] not\n```\n- [ ] code\n```";
  it("counts boxes of every list marker, outside code", () => {
    expect(countTasks(source)).toEqual({ done: 2, total: 5 });
    expect(countTasks("no tasks")).toEqual({ done: 0, total: 0 });
  });
  it("flips exactly the n-th box", () => {
    const third = toggleTask(source, 2);
    expect(third).toBe(source.replace("+ [ ] three", "+ [x] three"));
    expect(toggleTask(third, 2)).toBe(source);
    expect(toggleTask(source, 3)).toBe(source.replace("[X] four", "[ ] four"));
    expect(toggleTask(source, 9)).toBe(source);
  });
});

describe("linkSnippet", () => {
  it("cuts a long sentence to 140 characters around the link", () => {
    const before = "x".repeat(250);
    const sentence = `${before} [[Target]] ${"y".repeat(400 - before.length - 12)}`;
    expect(sentence).toHaveLength(400);
    const text = `First one. ${sentence}. Last one.`;
    const start = text.indexOf("[[");
    const snippet = linkSnippet(text, start, start + 10);
    expect(snippet.startsWith("…") && snippet.endsWith("…")).toBe(true);
    expect(snippet.slice(1, -1)).toHaveLength(140);
    expect(snippet).toContain("[[Target]]");
  });
  it("keeps a short sentence whole, without its list marker and task box", () => {
    const text = "Intro.\n- [ ] Call about [[Bank]] soon\nNext";
    const start = text.indexOf("[[");
    expect(linkSnippet(text, start, start + 8)).toBe("Call about [[Bank]] soon");
    const heading = "## See [[A]]!";
    expect(linkSnippet(heading, 7, 12)).toBe("See [[A]]");
  });
  it("marks only the cut side", () => {
    const text = `[[A]] ${"z".repeat(300)}`;
    const snippet = linkSnippet(text, 0, 5);
    expect(snippet.startsWith("[[A]]")).toBe(true);
    expect(snippet.endsWith("…")).toBe(true);
  });
});

describe("outgoing links and backlinks", () => {
  const home = makeItem({ title: "Home", updatedAt: 10 });
  const bank = makeItem({ kind: "secret", title: "Bank", updatedAt: 20 });
  const canvasNote = makeItem({
    title: "Board",
    updatedAt: 30,
    data: { canvas: { nodes: [{ id: "c1", kind: "note", noteId: home.id, text: 7 }, { id: "c2", text: "and [[login:Bank]]" }] } },
  });
  const writer = makeItem({ title: "Writer", updatedAt: 40, body: "Go [[home]]. Also [[Home]] and [[Writer]] and `[[Bank]]`" });
  const items = [home, bank, canvasNote, writer];

  it("gathers distinct targets, never the item itself", () => {
    expect(outgoingLinkIds(writer, items)).toEqual([home.id]);
    expect(outgoingLinkIds(canvasNote, items)).toEqual([bank.id, home.id]);
    expect(outgoingLinkIds(writer, items, "[[Writer]] [[Board]]")).toEqual([canvasNote.id]);
  });

  it("lists who mentions an item, newest first, with the first link's snippet", () => {
    const back = backlinksOf(items, home);
    expect(back.map((b) => [b.item.title, b.snippet])).toEqual([
      ["Writer", "Go [[home]]"],
      ["Board", CANVAS_BACKLINK],
    ]);
    expect(backlinksOf(items, bank).map((b) => b.item.title)).toEqual(["Board"]);
    expect(backlinksOf(items, writer)).toEqual([]);
  });
});
