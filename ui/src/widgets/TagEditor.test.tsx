import { cleanup, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetStore, useStore } from "../store/store";
import { makeItem } from "../test/makeItem";
import { TagEditor } from "./TagEditor";

let latest: string[] = [];
function Harness() {
  const [tags, setTags] = useState<string[]>([]);
  latest = tags;
  return <TagEditor tags={tags} onChange={setTags} />;
}

beforeEach(() => {
  resetStore();
  useStore.setState({ items: [makeItem({ tags: ["vegetables", "travel", "vans"] }), makeItem({ tags: ["work"] })] });
});
afterEach(cleanup);

const keys = (input: HTMLElement, ...names: string[]) => names.forEach((key) => fireEvent.keyDown(input, { key }));

describe("TagEditor suggestions", () => {
  it.each([
    ["Enter takes the highlighted suggestion", "v", ["ArrowDown", "Enter"], ["vans"]],
    ["Down twice moves on", "v", ["ArrowDown", "ArrowDown", "Enter"], ["vegetables"]],
    ["Up wraps to the last match, one holding the text inside it", "v", ["ArrowUp", "Enter"], ["travel"]],
    ["Enter without a highlight adds what was typed", "veg", ["Enter"], ["veg"]],
    ["Escape closes the list, so Enter adds the text", "v", ["ArrowDown", "Escape", "Enter"], ["v"]],
  ])("%s", (_name, typed, pressed, want) => {
    const view = render(<Harness />);
    const input = view.getByRole("combobox", { name: "Add a tag" });
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: typed } });
    keys(input, ...pressed);
    expect(latest).toEqual(want);
    expect((input as HTMLInputElement).value).toBe("");
  });

  it("shows the matches, highlights with the keys and adds a clicked one without the typed text", () => {
    const view = render(<Harness />);
    const input = view.getByRole("combobox", { name: "Add a tag" });
    fireEvent.change(input, { target: { value: "#V" } });
    expect(view.getAllByRole("option").map((o) => o.textContent)).toEqual(["#vans", "#vegetables", "#travel"]);
    keys(input, "ArrowDown");
    expect(input.getAttribute("aria-activedescendant")).toBe(view.getAllByRole("option")[0].id);
    const option = view.getByRole("option", { name: "#vegetables" });
    expect(fireEvent.mouseDown(option)).toBe(false);
    fireEvent.click(option);
    expect(latest).toEqual(["vegetables"]);
    expect(view.queryByRole("listbox")).toBeNull();
  });
});
