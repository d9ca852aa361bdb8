import { describe, expect, it } from "vitest";
import type { Tokens } from "marked";
import { noteMarked, renderNoteMarkdown } from "./render";
import { countTasks, toggleTask } from "./tasks";

const drawn = (source: string) => {
  const el = document.createElement("div");
  el.innerHTML = renderNoteMarkdown(source, () => null);
  return [...el.querySelectorAll<HTMLInputElement>("input[type=checkbox]")];
};

// Each body with the texts of its boxes in drawing order; every text is unique
// in its body, so the marker it should flip is the "[" just before it.
const BODIES: [string, string, string[]][] = [
  ["an empty item before a real one", "- [ ] \n- [ ] buy milk", ["buy milk"]],
  ["four items and a blank one", "- [ ] one\n- [x] two\n- [ ] \n- [ ] three\n- [ ] four", ["one", "two", "three", "four"]],
  ["a box inside a block quote", "> - [ ] quoted\n> more\n\n- [ ] plain", ["quoted", "plain"]],
  ["nested lists", "- [ ] parent\n  - [x] child\n    - [ ] grandchild\n- [ ] next", ["parent", "child", "grandchild", "next"]],
  ["a list inside a list on one line", "- - [ ] inner\n- [ ] outer", ["inner", "outer"]],
  ["indented code that looks like a task", "Intro\n\n    - [ ] coded\n\n- [ ] real", ["real"]],
  ["fenced code of both kinds", "```\n- [ ] fenced\n```\n~~~md\n* [x] tilde\n~~~\n- [ ] real", ["real"]],
  ["a loose list", "- [ ] first\n\n- [X] second\n\n  more of second\n- [ ] third", ["first", "second", "third"]],
  ["ordered lists and every bullet", "1. [ ] uno\n2) [x] dos\n\n* [ ] star\n+ [ ] plus", ["uno", "dos", "star", "plus"]],
  ["Windows line ends", "- [ ] \r\n- [ ] alpha\r\n- [x] beta", ["alpha", "beta"]],
  ["a quote inside a list item", "- item\n  > - [ ] deep\n- [ ] after", ["deep", "after"]],
  ["a raw HTML box, which is no task", '<input type="checkbox" data-task="0">\n\n- [ ] only', ["only"]],
  ["task-like text that is no list item", "-[ ] no space\n- [] no blank\n`- [ ] span`", []],
  ["a box with no text after it on its line", "- [ ]\n  later\n- [x]\tnext", ["next"]],
  ["an HTML block up to its blank line", "<div>\n- [ ] inside\n</div>\n\n- [ ] outside", ["outside"]],
  ["a paragraph that an item numbered 2 cannot break", "Intro\n2. [ ] no list\n\n1. [ ] ordered", ["ordered"]],
  ["a paragraph line indented four, and code after a blank", "Text\n    - [ ] more text\n\n    - [ ] code\n- [ ] item", ["item"]],
  ["a long fence closing only on its own length", "````\n```\n- [ ] inside\n````\n- [ ] after", ["after"]],
  ["a fence inside a quote", "> ```\n> - [ ] coded\n> ```\n> - [ ] quoted", ["quoted"]],
];

describe("task boxes: count, drawing and toggle agree", () => {
  it.each(BODIES)("%s", (_name, source, texts) => {
    const boxes = drawn(source).filter((b) => b.dataset.task !== undefined);
    expect(boxes.map((b) => Number(b.dataset.task))).toEqual(texts.map((_, i) => i));
    const done = texts.filter((t) => /\[[xX]\][ \t]+$/.test(source.slice(0, source.indexOf(t)))).length;
    expect(countTasks(source)).toEqual({ done, total: texts.length });
    texts.forEach((text, i) => {
      const at = source.lastIndexOf("[", source.indexOf(text)) + 1;
      const flipped = source[at] === " " ? "x" : " ";
      expect(boxes[i].checked).toBe(source[at] !== " ");
      const next = toggleTask(source, Number(boxes[i].dataset.task));
      expect(next).toBe(source.slice(0, at) + flipped + source.slice(at + 1));
      expect(toggleTask(next, i)).toBe(source.slice(0, at) + (flipped === "x" ? " " : "x") + source.slice(at + 1));
    });
    expect(toggleTask(source, texts.length)).toBe(source);
  });

  it("draws a typed HTML checkbox as a plain disabled box", () => {
    const [raw, task] = drawn('<input type="checkbox" checked data-task="0">\n\n- [ ] only');
    expect(raw.dataset.task).toBeUndefined();
    expect(raw.disabled && raw.checked).toBe(true);
    expect(task.dataset.task).toBe("0");
  });
});

// The list counts boxes in one pass over the lines; the drawing lexes the note.
// Notes made of random lines of list, quote, code and HTML must agree.
const LINES = [
  "- [ ] a", "- [x] b", "* [X] c", "1. [ ] d", "2) [x] e", "  - [ ] f", "    - [ ] g", "> - [ ] h", "> > 1. [x] i",
  "- - [ ] j", "- [ ] ", "-[ ] k", "text", "    code", "```", "~~~", "````", "<div>", "</div>", "<br/>", "# title",
  "---", "", "", "  more", "\t- [ ] l", "- item", "> text", "+ [ ] m", "<!-- note", "-->", "<pre>", "</pre>",
];

describe("the one-pass count", () => {
  it("counts what the renderer draws in random notes", () => {
    let seed = 12345;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    const misses: string[] = [];
    for (let round = 0; round < 3000; round++) {
      const source = Array.from({ length: 2 + (next() % 9) }, () => LINES[next() % LINES.length]).join("\n");
      // The boxes the renderer numbers: the lexer's checkbox tokens.
      const want = { done: 0, total: 0 };
      noteMarked.walkTokens(noteMarked.lexer(source), (t) => {
        if (t.type !== "checkbox") return;
        want.total++;
        if ((t as Tokens.Checkbox).checked) want.done++;
      });
      if (JSON.stringify(countTasks(source)) !== JSON.stringify(want)) misses.push(JSON.stringify(source));
    }
    expect(misses).toEqual([]);
  });
});
