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

  // Typing as the engine reports it: the key, then the text changed, then an input event.
  const typeInto = (field: HTMLInputElement | HTMLTextAreaElement, text: string) => {
    field.focus();
    for (const ch of text) {
      field.dispatchEvent(press(ch));
      const at = field.selectionStart ?? field.value.length;
      field.setRangeText(ch, at, field.selectionEnd ?? at, "end");
      field.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertText", data: ch }));
    }
  };
  const chord = (field: HTMLElement, key: string, mods: Partial<Record<"ctrlKey" | "shiftKey", boolean>>, code = "") => {
    field.focus();
    const e = new KeyboardEvent("keydown", { key, code, bubbles: true, cancelable: true, ...mods });
    field.dispatchEvent(e);
    return e;
  };
  const atEnd = (field: HTMLInputElement | HTMLTextAreaElement) => field.setSelectionRange(field.value.length, field.value.length);

  it("undoes only the field's own typing, and a redo never puts back text that is there", () => {
    const title = document.body.appendChild(document.createElement("input"));
    const writer = document.body.appendChild(document.createElement("textarea"));
    title.value = "Plan";
    writer.value = "First line AA";
    atEnd(title);
    atEnd(writer);
    typeInto(title, " TT");
    typeInto(writer, " BB");

    expect(chord(title, "z", { ctrlKey: true }).defaultPrevented).toBe(true);
    expect([title.value, writer.value]).toEqual(["Plan", "First line AA BB"]);
    chord(writer, "Z", { ctrlKey: true, shiftKey: true });
    chord(writer, "y", { ctrlKey: true });
    expect(writer.value).toBe("First line AA BB");
    chord(writer, "z", { ctrlKey: true });
    expect(writer.value).toBe("First line AA");
    chord(writer, "y", { ctrlKey: true });
    chord(title, "Z", { ctrlKey: true, shiftKey: true });
    expect([title.value, writer.value]).toEqual(["Plan TT", "First line AA BB"]);
    // Nothing left to redo in either field.
    chord(writer, "y", { ctrlKey: true });
    chord(title, "y", { ctrlKey: true });
    expect([title.value, writer.value]).toEqual(["Plan TT", "First line AA BB"]);
    expect(exec).not.toHaveBeenCalled();
  });

  it("keeps separate typing runs as separate steps, and tells the field's handler of each step", () => {
    const area = document.body.appendChild(document.createElement("textarea"));
    const seen: string[] = [];
    area.addEventListener("input", (e) => seen.push(`${(e as InputEvent).inputType}:${area.value}`));
    typeInto(area, "one");
    area.blur();
    typeInto(area, " two");
    area.dispatchEvent(press("ArrowLeft"));
    area.dispatchEvent(press("ArrowRight"));
    typeInto(area, "x");
    chord(area, "z", { ctrlKey: true });
    expect(area.value).toBe("one two");
    chord(area, "z", { ctrlKey: true });
    expect(area.value).toBe("one");
    chord(area, "z", { ctrlKey: true });
    expect(area.value).toBe("");
    expect(seen.slice(-2)).toEqual(["historyUndo:one", "historyUndo:"]);
  });

  it("drops the history when the text changed without typing, so an old step never lands", () => {
    const area = document.body.appendChild(document.createElement("textarea"));
    typeInto(area, "draft");
    chord(area, "z", { ctrlKey: true });
    // Another window's text arrives.
    area.value = "from elsewhere";
    chord(area, "y", { ctrlKey: true });
    expect(area.value).toBe("from elsewhere");
    chord(area, "z", { ctrlKey: true });
    expect(area.value).toBe("from elsewhere");
  });

  it("takes the keys on Cyrillic and AZERTY layouts", () => {
    const input = document.body.appendChild(document.createElement("input"));
    typeInto(input, "abc");
    chord(input, "я", { ctrlKey: true }, "KeyZ");
    expect(input.value).toBe("");
    chord(input, "н", { ctrlKey: true }, "KeyY");
    expect(input.value).toBe("abc");
    // AZERTY: the key labelled Z sits where US has W.
    chord(input, "z", { ctrlKey: true }, "KeyW");
    expect(input.value).toBe("");
  });

  it("leaves an editable element to the engine, and stands aside outside text fields and for keys a view took", () => {
    const box = document.body.appendChild(document.createElement("div"));
    box.contentEditable = "true";
    Object.defineProperty(box, "isContentEditable", { value: true });
    box.dispatchEvent(press("z", { ctrlKey: true }));
    box.dispatchEvent(press("y", { ctrlKey: true }));
    expect(exec.mock.calls.map((c) => c[0])).toEqual(["undo", "redo"]);
    exec.mockClear();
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
