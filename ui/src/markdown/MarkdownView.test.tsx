import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetStore, useStore } from "../store/store";
import { type FakeBridge, installBridge, removeBridge } from "../test/fakeBridge";
import { makeItem } from "../test/makeItem";
import { AgentMarkdownView, MarkdownView } from "./MarkdownView";

let bridge: FakeBridge;
beforeEach(() => {
  resetStore();
  bridge = installBridge({ open_url: () => null });
});
afterEach(() => {
  cleanup();
  removeBridge();
});

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("MarkdownView", () => {
  it("ignores clicks on task boxes when read-only, and hands the flipped source to a handler", () => {
    const source = "- [ ] a\n- [ ] b\n- [ ] c";
    const view = render(<MarkdownView source={source} />);
    const box = view.container.querySelector<HTMLInputElement>('input[data-task="2"]')!;
    fireEvent.click(box);
    expect(box.checked).toBe(false);
    cleanup();

    const got: string[] = [];
    const live = render(<MarkdownView source={source} onToggle={(next) => got.push(next)} />);
    fireEvent.click(live.container.querySelector('input[data-task="2"]')!);
    expect(got).toEqual(["- [ ] a\n- [ ] b\n- [x] c"]);
  });

  it("names each task box by its own task's text, without the tasks nested under it", () => {
    const view = render(<MarkdownView source={"- [ ] Buy **milk** and [[Plan]]\n  - [x] nested one\n- [x] Last"} />);
    const names = [...view.container.querySelectorAll("input[type=checkbox]")].map((b) => b.getAttribute("aria-label"));
    expect(names).toEqual(["Buy milk and Plan", "nested one", "Last"]);
  });

  it("opens a found item's route and offers to start a missing note", async () => {
    const plan = makeItem({ title: "Plan" });
    useStore.setState({ items: [plan] });
    const view = render(<MarkdownView source="[[Plan]] and [[project:Later]] and [site](https://x.test)" />);
    const [found, missing] = view.container.querySelectorAll("a.wikilink");
    expect(found.querySelector(".wl-icon svg")).not.toBeNull();
    fireEvent.click(found);
    expect(useStore.getState().route).toEqual({ view: "notes", id: plan.id });

    const later = makeItem({ title: "Later" });
    bridge.handlers.item_create = () => later;
    fireEvent.click(missing);
    const ask = useStore.getState().confirmRequest!;
    expect([ask.title, ask.body, ask.confirm]).toEqual(["No “Later” yet", "Start a note with that title?", "Start note"]);
    ask.answer(true);
    await flush();
    expect(bridge.calls.find((c) => c.cmd === "item_create")?.args).toEqual({ input: { kind: "note", title: "Later" } });
    expect(useStore.getState().route).toEqual({ view: "notes", id: later.id });

    fireEvent.click(view.container.querySelector('a[href="https://x.test"]')!);
    await flush();
    expect(bridge.calls.filter((c) => c.cmd === "open_url").map((c) => c.args)).toEqual([{ url: "https://x.test" }]);
  });
});

describe("AgentMarkdownView", () => {
  it("opens only web and mail addresses", async () => {
    const view = render(<AgentMarkdownView source="[a](https://a.test) [m](mailto:me@a.test) [f](file:///etc/passwd) [j](javascript:alert(1))" />);
    for (const a of view.container.querySelectorAll("a")) fireEvent.click(a);
    await flush();
    expect(bridge.calls.map((c) => c.args.url)).toEqual(["https://a.test", "mailto:me@a.test"]);
    expect(view.container.firstElementChild?.className).toBe("prose agent-prose");
  });
});
