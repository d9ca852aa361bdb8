import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetStore, useStore } from "../../store/store";
import { type FakeBridge, installBridge, removeBridge } from "../../test/fakeBridge";
import { makeItem } from "../../test/makeItem";
import { NoteEditor } from "./NoteEditor";

const note = makeItem({ title: "Trip", body: "Pack from [[Packing]]." });
const packing = makeItem({ title: "Packing" });
const bank = makeItem({ kind: "subscription", title: "Train pass" });

let bridge: FakeBridge;
beforeEach(() => {
  resetStore();
  bridge = installBridge({ link_add: () => null, links_list: () => [] });
  useStore.setState({ items: [note, packing, bank], links: [{ a: note.id, b: packing.id, createdAt: 1 }] });
});
afterEach(() => {
  cleanup();
  removeBridge();
});

describe("NoteEditor", () => {
  it("shows the note's linked items above Mentioned in, and links one by hand", async () => {
    const view = render(<NoteEditor note={note} fresh={false} />);
    const linked = view.container.querySelector(".w-linked")!;
    expect(linked.querySelector(".w-linked-row")?.textContent).toContain("Packing");
    expect(linked.compareDocumentPosition(view.container.querySelector(".mentioned-in")!)).toBe(Node.DOCUMENT_POSITION_FOLLOWING);
    fireEvent.click(view.getByRole("button", { name: "Link something" }));
    fireEvent.click(await view.findByText("Train pass"));
    await act(async () => {});
    expect(bridge.calls.find((c) => c.cmd === "link_add")?.args).toMatchObject({ a: note.id, b: bank.id });
  });

  it.each([
    ["a press outside it", () => fireEvent.mouseDown(document.body)],
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
  ])("closes the More menu on %s", async (_name, away) => {
    const view = render(<NoteEditor note={note} fresh={false} />);
    fireEvent.click(view.getByRole("button", { name: "More" }));
    expect(view.queryByRole("menu")).not.toBeNull();
    await act(() => new Promise((r) => setTimeout(r, 0)));
    act(away);
    expect(view.queryByRole("menu")).toBeNull();
  });

  it("opens the More menu from the keyboard, moves with the arrows, and says the note goes to the bin", async () => {
    const view = render(<NoteEditor note={note} fresh={false} />);
    const more = view.getByRole("button", { name: "More" });
    more.focus();
    fireEvent.keyDown(more, { key: "ArrowDown" });
    const item = await view.findByRole("menuitem", { name: "Delete note" });
    expect(document.activeElement).toBe(item);
    expect(fireEvent.keyDown(item, { key: "ArrowUp" })).toBe(false);
    expect(document.activeElement).toBe(item);
    fireEvent.click(item);
    await act(async () => {});
    expect(useStore.getState().confirmRequest).toMatchObject({ body: "The note moves to the bin, where you can restore it." });
  });
});
