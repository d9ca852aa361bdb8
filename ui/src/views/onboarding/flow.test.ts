import { describe, expect, it, vi } from "vitest";
import { defaultAppearance } from "../../look/appearance";
import { themeOf } from "../../look/themes";
import type { Item } from "../../store/types";
import {
  editLook, enterMoves, finish, historyCandidates, type KeyLike, ownFontsOf, skip, skipAsks, STEPS, terminalControl,
  titleParts,
} from "./flow";

const key = (over: Partial<KeyLike> = {}): KeyLike => ({
  key: "Enter", repeat: false, altKey: false, ctrlKey: false, metaKey: false, shiftKey: false, isComposing: false, ...over,
});

describe("Enter", () => {
  it.each([
    ["the name field", key(), { tagName: "INPUT", type: "text", isNameField: true }, true],
    ["the page", key(), { tagName: "DIV" }, true],
    ["a radio", key(), { tagName: "INPUT", type: "radio" }, true],
    ["a button", key(), { tagName: "BUTTON" }, false],
    ["another text field", key(), { tagName: "INPUT", type: "text" }, false],
    ["an element acting as a switch", key(), { tagName: "DIV", role: "switch" }, false],
    ["an editable element", key(), { tagName: "DIV", isContentEditable: true }, false],
    ["a summary", key(), { tagName: "SUMMARY" }, false],
    ["a repeat", key({ repeat: true }), { tagName: "DIV" }, false],
    ["composition", key({ isComposing: true }), { tagName: "INPUT", type: "text", isNameField: true }, false],
    ["composition by key code", key({ keyCode: 229 }), { tagName: "INPUT", type: "text", isNameField: true }, false],
    ["Shift", key({ shiftKey: true }), { tagName: "DIV" }, false],
    ["Ctrl", key({ ctrlKey: true }), { tagName: "DIV" }, false],
    ["another key", key({ key: "a" }), { tagName: "DIV" }, false],
  ])("on %s moves: %s", (_what, e, target, moves) => expect(enterMoves(e, target, false)).toBe(moves));

  it("waits while a confirmation is open", () => expect(enterMoves(key(), { tagName: "DIV" }, true)).toBe(false));
});

describe("titles", () => {
  const look = STEPS.find((s) => s.id === "look")!.title;
  it("drop the name slot without a name and put it in emphasis after a comma with one", () => {
    expect(titleParts(look, "  ")).toEqual({ before: "Start from a look", name: null, after: "." });
    expect(titleParts(look, " Ana ")).toEqual({ before: "Start from a look, ", name: "Ana", after: "." });
  });
  it("has nine steps in order", () => {
    expect(STEPS.map((s) => s.id)).toEqual(["welcome", "look", "theme", "type", "glass", "shape", "home", "launch", "ready"]);
  });
});

describe("working look", () => {
  it("keeps own fonts across a theme change and takes the theme's otherwise", () => {
    const start = { look: defaultAppearance(), ownFonts: false };
    const plain = editLook(start, { type: "change", change: { theme: "fjord" } });
    expect(plain.look.fonts).toEqual(themeOf("fjord").fonts);
    const own = editLook(start, { type: "change", change: { fonts: { ...start.look.fonts, ui: "lexend" } } });
    expect(own.ownFonts).toBe(true);
    const moved = editLook(own, { type: "change", change: { theme: "fjord" } });
    expect(moved.look.fonts.ui).toBe("lexend");
    expect(moved.look.theme).toBe("fjord");
    const preset = editLook(moved, { type: "preset", id: "classic" });
    expect(preset.ownFonts).toBe(false);
  });
  it("starts its flag from the stored look", () => {
    expect(ownFontsOf(defaultAppearance())).toBe(false);
    expect(ownFontsOf({ ...defaultAppearance(), fonts: { display: "sora", ui: "lexend", mono: "fira" } })).toBe(true);
  });
});

describe("skipping", () => {
  it("asks only after a change other than the name, or with folders picked", () => {
    const a = defaultAppearance();
    expect(skipAsks(a, { ...a, name: "Ana" }, 0)).toBe(false);
    expect(skipAsks(a, { ...a, radius: 4 }, 0)).toBe(true);
    expect(skipAsks(a, a, 1)).toBe(true);
  });
  it("keeps the stored look with the typed name", async () => {
    const store = { setAppearance: vi.fn(), saveSettings: vi.fn(async () => {}), setPreviewing: vi.fn() };
    const start = { ...defaultAppearance(), radius: 5 };
    await skip(store, start, "  Ana ");
    expect(store.saveSettings).toHaveBeenCalledWith({ onboarded: true, appearance: { ...start, name: "Ana" } });
    expect(store.setPreviewing).toHaveBeenCalledWith(false);
  });
});

const item = (id: string, path: string): Item => ({
  id, kind: "project", title: id, body: "", data: { path }, tags: [], pinned: false, archived: false,
  createdAt: 0, updatedAt: 0, deletedAt: 0, locked: false,
});

describe("history candidates", () => {
  it("skip folderless, known and repeated folders, newest first", () => {
    const got = historyCandidates([
      { dirName: "a", cwd: "/home/sam/old", sessionCount: 1, lastActive: 10 },
      { dirName: "b", cwd: null, sessionCount: 3, lastActive: 50 },
      { dirName: "c", cwd: "/home/sam/vesk", sessionCount: 2, lastActive: 40 },
      { dirName: "d", cwd: "/home/sam/new", sessionCount: 4, lastActive: 30 },
      { dirName: "e", cwd: "/home/sam/old/", sessionCount: 1, lastActive: 5 },
    ], [item("p", "/home/sam/vesk/")]);
    expect(got.map((p) => p.cwd)).toEqual(["/home/sam/new", "/home/sam/old"]);
  });
});

describe("finishing", () => {
  const fakeStore = (fails: string[] = []) => ({
    create: vi.fn(async (input: { title?: string }) => (fails.includes(input.title!) ? null : item(input.title!, ""))),
    setAppearance: vi.fn(), replace: vi.fn(), saveSettings: vi.fn(async () => {}), setPreviewing: vi.fn(), toast: vi.fn(),
  });

  it("creates a project per picked folder and reports them", async () => {
    const store = fakeStore();
    const made = await finish(store, { ...defaultAppearance(), name: " Ana " }, "xterm", ["/home/sam/a", "C:\\code\\b"]);
    expect(made).toBe(2);
    expect(store.create.mock.calls.map((c) => c[0])).toEqual([
      { kind: "project", title: "a", data: { path: "/home/sam/a", status: "active" } },
      { kind: "project", title: "b", data: { path: "C:\\code\\b", status: "active" } },
    ]);
    expect(store.toast).toHaveBeenCalledWith("Added 2 projects from Claude Code's history.");
    expect(store.replace).toHaveBeenCalledWith({ view: "today" });
    const saved = (store.saveSettings.mock.calls[0] as unknown[])[0] as { onboarded: boolean; terminal: string; appearance: { name: string } };
    expect(saved.onboarded).toBe(true);
    expect(saved.terminal).toBe("xterm");
    expect(saved.appearance.name).toBe("Ana");
  });

  it("does not count a project that failed, and toasts nothing for none", async () => {
    const one = fakeStore(["b"]);
    expect(await finish(one, defaultAppearance(), "auto", ["/x/a", "/x/b"])).toBe(1);
    expect(one.toast).toHaveBeenCalledWith("Added 1 project from Claude Code's history.");
    const none = fakeStore(["a"]);
    await finish(none, defaultAppearance(), "auto", ["/x/a"]);
    expect(none.toast).not.toHaveBeenCalled();
  });
});

describe("terminal choices", () => {
  it("are a list above seven, else a segmented control", () => {
    expect(terminalControl(8)).toBe("list");
    expect(terminalControl(7)).toBe("seg");
  });
});
