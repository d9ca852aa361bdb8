import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { changedSpan, editField, handleHistoryKey, historyStep, installTextUndo, textField } from "./textUndo";

const engineCommand = document.execCommand;
afterEach(() => {
  document.execCommand = engineCommand;
});

const press = (key: string, mods: Partial<Record<"ctrlKey" | "metaKey" | "altKey" | "shiftKey", boolean>> = {}) =>
  new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods });

describe("the undo keys", () => {
  it.each<[string, string, Partial<Record<"ctrlKey" | "metaKey" | "altKey" | "shiftKey", boolean>>, string | null]>([
    ["Ctrl Z undoes", "z", { ctrlKey: true }, "undo"],
    ["Command Z undoes", "z", { metaKey: true }, "undo"],
    ["Ctrl Shift Z redoes (Z arrives upper case)", "Z", { ctrlKey: true, shiftKey: true }, "redo"],
    ["Ctrl Y redoes", "y", { ctrlKey: true }, "redo"],
    ["Ctrl Shift Y is no key of ours", "Y", { ctrlKey: true, shiftKey: true }, null],
    ["Ctrl Alt Z is no key of ours", "z", { ctrlKey: true, altKey: true }, null],
    ["a plain z types", "z", {}, null],
  ])("%s", (_name, key, mods, step) => {
    expect(historyStep({ key, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods })).toBe(step);
  });

  it("takes text inputs, text areas and editable elements, and leaves the rest", () => {
    const make = (html: string) => {
      const box = document.createElement("div");
      box.innerHTML = html;
      return box.firstElementChild;
    };
    expect(textField(make("<input>"))).not.toBeNull();
    expect(textField(make('<input type="search">'))).not.toBeNull();
    expect(textField(make('<input type="password">'))).not.toBeNull();
    expect(textField(make("<textarea></textarea>"))).not.toBeNull();
    expect(textField(make('<input type="checkbox">'))).toBeNull();
    expect(textField(make("<input readonly>"))).toBeNull();
    expect(textField(make("<textarea disabled></textarea>"))).toBeNull();
    expect(textField(make("<button>x</button>"))).toBeNull();
    expect(textField(null)).toBeNull();
  });
});

describe("undo in a field", () => {
  let exec: ReturnType<typeof vi.fn>;
  let remove: () => void;
  beforeEach(() => {
    exec = vi.fn(() => true);
    document.execCommand = exec as unknown as typeof document.execCommand;
    remove = installTextUndo(window);
  });
  afterEach(() => {
    remove();
    document.body.innerHTML = "";
  });

  it("runs the engine's undo and redo once and marks the key taken for the views' own keys", () => {
    const area = document.body.appendChild(document.createElement("textarea"));
    const seen: boolean[] = [];
    const later = (e: KeyboardEvent) => seen.push(e.defaultPrevented);
    window.addEventListener("keydown", later);
    area.dispatchEvent(press("z", { ctrlKey: true }));
    area.dispatchEvent(press("Z", { ctrlKey: true, shiftKey: true }));
    area.dispatchEvent(press("y", { ctrlKey: true }));
    window.removeEventListener("keydown", later);
    expect(exec.mock.calls.map((c) => c[0])).toEqual(["undo", "redo", "redo"]);
    expect(seen).toEqual([true, true, true]);
  });

  it("stands aside outside text fields and for keys a view took already", () => {
    const button = document.body.appendChild(document.createElement("button"));
    const outside = press("z", { ctrlKey: true });
    button.dispatchEvent(outside);
    expect(outside.defaultPrevented).toBe(false);
    const input = document.body.appendChild(document.createElement("input"));
    const taken = press("z", { ctrlKey: true });
    taken.preventDefault();
    expect(handleHistoryKey(Object.defineProperty(taken, "target", { value: input }))).toBe(false);
    expect(exec).not.toHaveBeenCalled();
  });
});

describe("the changed span of two texts", () => {
  it.each<[string, string, string, { start: number; end: number; text: string }]>([
    ["an insertion", "plain here", "plain words here", { start: 6, end: 6, text: "words " }],
    ["a deletion at the end", "abc", "a", { start: 1, end: 3, text: "" }],
    ["a replacement", "one two three", "one 2 three", { start: 4, end: 7, text: "2" }],
    ["no change", "same", "same", { start: 4, end: 4, text: "" }],
    ["a repeated letter", "aa", "aaa", { start: 2, end: 2, text: "a" }],
    ["one of two emoji", "a😀", "a😁", { start: 1, end: 3, text: "😁" }],
  ])("finds %s", (_name, old, next, span) => {
    const got = changedSpan(old, next);
    expect(got).toEqual(span);
    expect(old.slice(0, got.start) + got.text + old.slice(got.end)).toBe(next);
  });

  it("puts a new text into a focused field as one edit, and refuses an unfocused one", () => {
    const input = document.body.appendChild(document.createElement("input"));
    input.value = "ab";
    document.execCommand = vi.fn((cmd: string, _ui?: boolean, text?: string) => {
      if (cmd !== "insertText") return false;
      input.setRangeText(text ?? "", input.selectionStart ?? 0, input.selectionEnd ?? 0, "end");
      return true;
    }) as unknown as typeof document.execCommand;
    expect(editField(input, "aXb")).toBe(false);
    input.focus();
    expect(editField(input, "aXb")).toBe(true);
    expect(input.value).toBe("aXb");
    expect(document.execCommand).toHaveBeenCalledWith("insertText", false, "X");
    input.remove();
  });
});
