import { cleanup, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetStore, useStore } from "../../store/store";
import { makeItem } from "../../test/makeItem";
import { PlainWriter } from "../../widgets/PlainWriter";
import { LINK_REFUSED, PASTE_MAX, PASTE_REFUSED, RichWriter } from "./RichWriter";

const plan = makeItem({ title: "Plan" });
let latest = "";
function Harness({ start }: { start: string }) {
  const [value, setValue] = useState(start);
  latest = value;
  return <RichWriter value={value} onChange={setValue} label="Note" itemId="me" />;
}

beforeEach(() => {
  resetStore();
  useStore.setState({ items: [plan, makeItem({ kind: "secret", title: "Hidden", locked: true })] });
});
afterEach(cleanup);

const select = (area: HTMLTextAreaElement, start: number, end: number) => {
  area.setSelectionRange(start, end);
  fireEvent.select(area);
};

describe("linking selected words", () => {
  it("links the words to the chosen note", () => {
    const view = render(<Harness start="ship the plan today" />);
    const area = view.getByLabelText("Note") as HTMLTextAreaElement;
    select(area, 5, 13);
    const list = view.getByRole("combobox");
    expect([...list.querySelectorAll("option")].map((o) => o.textContent)).toEqual(["Choose a note", "Plan"]);
    fireEvent.change(list, { target: { value: plan.id } });
    expect(latest).toBe("ship [[note:Plan|the plan]] today");
  });

  it("refuses words with brackets and says why, keeping the text", () => {
    const view = render(<Harness start="a [b] c" />);
    const area = view.getByLabelText("Note") as HTMLTextAreaElement;
    select(area, 2, 5);
    fireEvent.change(view.getByRole("combobox"), { target: { value: plan.id } });
    expect(latest).toBe("a [b] c");
    expect(useStore.getState().toasts.map((t) => t.text)).toEqual([LINK_REFUSED]);
  });

  it("hides the bar on Dismiss", () => {
    const view = render(<Harness start="some words" />);
    select(view.getByLabelText("Note") as HTMLTextAreaElement, 0, 4);
    fireEvent.click(view.getByRole("button", { name: "Dismiss" }));
    expect(view.queryByRole("combobox")).toBeNull();
  });
});

describe("Tab in the writers", () => {
  it("writes two spaces at the caret without a menu", () => {
    const view = render(<Harness start="ab" />);
    const area = view.getByLabelText("Note") as HTMLTextAreaElement;
    area.setSelectionRange(1, 1);
    fireEvent.keyDown(area, { key: "Tab" });
    expect(latest).toBe("a  b");
    expect(area.selectionStart).toBe(3);
  });

  it("leaves Shift Tab to move the focus back and hands the keyboard back on Escape", () => {
    let escaped = 0;
    function Escaping() {
      const [value, setValue] = useState("ab");
      latest = value;
      return <RichWriter value={value} onChange={setValue} label="Note" onEscape={() => (escaped += 1)} />;
    }
    const view = render(<Escaping />);
    const area = view.getByLabelText("Note") as HTMLTextAreaElement;
    area.setSelectionRange(1, 1);
    expect(fireEvent.keyDown(area, { key: "Tab", shiftKey: true })).toBe(true);
    expect(latest).toBe("ab");
    expect(fireEvent.keyDown(area, { key: "Escape" })).toBe(false);
    expect(escaped).toBe(1);
  });

  it("PlainWriter is a monospace writer without spell checking when asked", () => {
    let value = "x";
    const view = render(<PlainWriter value="x" onChange={(v) => (value = v)} mono label="Brief" />);
    const area = view.getByLabelText("Brief") as HTMLTextAreaElement;
    expect(area.className).toBe("writer mono");
    expect(area.getAttribute("spellcheck")).toBe("false");
    area.setSelectionRange(0, 0);
    fireEvent.keyDown(area, { key: "Tab" });
    expect(value).toBe("  x");
    fireEvent.keyDown(area, { key: "Tab", ctrlKey: true });
    fireEvent.keyDown(area, { key: "Tab", shiftKey: true });
    expect(value).toBe("  x");
  });
});

describe("the writer's height", () => {
  // jsdom lays nothing out: a line is 20 px, and the area is at least 260 px tall (as in notes.css).
  const LINE = 20;
  const MIN = 260;
  const box = (el: HTMLTextAreaElement) => (el.style.height.endsWith("px") ? parseFloat(el.style.height) : MIN);
  let restore: () => void = () => {};
  beforeEach(() => {
    const proto = HTMLTextAreaElement.prototype;
    const scroll = Object.getOwnPropertyDescriptor(proto, "scrollHeight");
    const client = Object.getOwnPropertyDescriptor(proto, "clientHeight");
    Object.defineProperty(proto, "scrollHeight", {
      configurable: true,
      get(this: HTMLTextAreaElement) { return Math.max(box(this), this.value.split("\n").length * LINE); },
    });
    Object.defineProperty(proto, "clientHeight", { configurable: true, get(this: HTMLTextAreaElement) { return box(this); } });
    restore = () => {
      for (const [name, d] of [["scrollHeight", scroll], ["clientHeight", client]] as const) {
        if (d) Object.defineProperty(proto, name, d);
        else delete (proto as unknown as Record<string, unknown>)[name];
      }
    };
  });
  afterEach(() => restore());

  it("grows with typed lines without collapsing first, and shrinks when text goes", () => {
    const view = render(<Harness start="one" />);
    const area = view.getByLabelText("Note") as HTMLTextAreaElement;
    // Every style the area passed through, read from the records' old values.
    const styles: string[] = [];
    const watch = new MutationObserver(() => {});
    watch.observe(area, { attributes: true, attributeFilter: ["style"], attributeOldValue: true });
    const type = (text: string) => {
      fireEvent.change(area, { target: { value: text } });
      for (const r of watch.takeRecords()) styles.push(r.oldValue ?? "");
    };
    expect(area.style.height).toBe(`${MIN + 2}px`);
    let text = "one";
    for (let line = 2; line <= 20; line++) type((text += `\nline ${line}`));
    watch.disconnect();
    expect(styles.some((st) => st.includes("auto"))).toBe(false);
    expect(area.style.height).toBe(`${20 * LINE + 2}px`);
    type("one\ntwo");
    expect(area.style.height).toBe(`${MIN + 2}px`);
  });
});

describe("pasting", () => {
  const paste = (area: HTMLTextAreaElement, text: string) =>
    fireEvent.paste(area, { clipboardData: { getData: (type: string) => (type === "text/plain" ? text : "") } });

  it.each([
    ["a paste that fits, over a selection", PASTE_MAX - 3, true],
    ["a paste one character too long", PASTE_MAX - 2, false],
  ])("%s", (_name, size, taken) => {
    const view = render(<Harness start="abcde" />);
    const area = view.getByLabelText("Note") as HTMLTextAreaElement;
    area.setSelectionRange(1, 3);
    // A refused paste keeps its default from running and says why; a taken one is left to the engine.
    expect(paste(area, "x".repeat(size))).toBe(taken);
    expect(useStore.getState().toasts.map((t) => t.text)).toEqual(taken ? [] : [PASTE_REFUSED]);
    expect(latest).toBe("abcde");
  });
});
