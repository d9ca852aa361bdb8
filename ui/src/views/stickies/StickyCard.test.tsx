import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { makeItem } from "../../test/makeItem";
import type { Item, ItemInput } from "../../store/types";
import { StickyCard } from "./StickyCard";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const note = makeItem({ id: "s1", kind: "sticky", title: "Standup", body: "Plan", data: { color: "mint" } });

function mount() {
  const sent: ItemInput[] = [];
  const props = { onPatch: (p: ItemInput) => sent.push(p), onRemove: () => {} };
  const view = render(<StickyCard item={note} {...props} />);
  const body = screen.getByRole("textbox", { name: "Note" }) as HTMLTextAreaElement;
  const show = (item: Item) => view.rerender(<StickyCard item={item} {...props} />);
  return { sent, body, show };
}

describe("a sticky note changed in another window", () => {
  it("shows the other window's text at once in a field that has focus but was not typed into", () => {
    const { body, show, sent } = mount();
    body.focus();
    show({ ...note, body: "Plan W4" });
    expect(body.value).toBe("Plan W4");
    expect(sent).toEqual([]);
  });

  it("keeps the words typed here and the other window's, and saves both", () => {
    vi.useFakeTimers();
    const { body, show, sent } = mount();
    body.focus();
    fireEvent.change(body, { target: { value: "Plan M4" } });
    show({ ...note, body: "Plan W4" });
    expect(body.value).toBe("Plan W4 M4");
    act(() => vi.advanceTimersByTime(400));
    expect(sent).toEqual([{ body: "Plan W4 M4" }]);
  });

  it("takes every link a rename rewrote into the words typed between them", () => {
    vi.useFakeTimers();
    const { body, show, sent } = mount();
    show({ ...note, body: "[[Beta]] and [[Beta|b]]" });
    body.focus();
    fireEvent.change(body, { target: { value: "[[Beta]] and more and [[Beta|b]]" } });
    show({ ...note, body: "[[Gamma]] and [[Gamma|b]]" });
    expect(body.value).toBe("[[Gamma]] and more and [[Gamma|b]]");
    act(() => vi.advanceTimersByTime(400));
    expect(sent).toEqual([{ body: "[[Gamma]] and more and [[Gamma|b]]" }]);
  });
});
