import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { replaceItem } from "../../store/itemEdits";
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

  describe("a rename's rewritten links arriving while the note is open", () => {
    const linking = makeItem({ title: "Trip", body: "Pack from [[Packing]]." });
    const writer = (view: ReturnType<typeof render>) => view.getByRole("textbox", { name: "Note" }) as HTMLTextAreaElement;
    const saved = () => bridge.calls.filter((c) => c.cmd === "item_update")
      .map((c) => (c.args.patch as { body?: string }).body).filter((b) => b !== undefined);
    const stored = (body: string) => ({ ...linking, body });
    // The editor as the notes view shows it: the note as the store holds it.
    const Shown = () => <NoteEditor note={useStore((st) => st.items.find((it) => it.id === linking.id))!} fresh={true} />;
    const land = (body: string) => useStore.setState({ items: replaceItem(useStore.getState().items, linking.id, () => stored(body)) });
    beforeEach(() => {
      bridge.handlers.item_update = (args) => ({ ...linking, ...(args.patch as object) });
      useStore.setState({ items: [linking, packing] });
    });

    it("merges the new link into unsaved typing and saves both", async () => {
      const view = render(<Shown />);
      fireEvent.change(writer(view), { target: { value: "Pack from [[Packing]]. TYPED-BY-PERSON" } });
      act(() => land("Pack from [[Packing list]]."));
      expect(writer(view).value).toBe("Pack from [[Packing list]]. TYPED-BY-PERSON");
      fireEvent.blur(writer(view));
      await act(async () => {});
      expect(saved()).toEqual(["Pack from [[Packing list]]. TYPED-BY-PERSON"]);
    });

    it("saves the merged text when the rewrite is in the store but not yet shown", async () => {
      const view = render(<Shown />);
      fireEvent.change(writer(view), { target: { value: "Pack from [[Packing]]. TYPED" } });
      // The save goes out between the store's change and the writer's next render.
      land("Pack from [[Packing list]].");
      fireEvent.blur(writer(view));
      await act(async () => {});
      expect(saved()).toEqual(["Pack from [[Packing list]]. TYPED"]);
      expect(writer(view).value).toBe("Pack from [[Packing list]]. TYPED");
    });

    it("holds a save back while the note's rewritten body is on its way in", async () => {
      let answer: (item: unknown) => void = () => {};
      bridge.handlers.item_get = () => new Promise((resolve) => (answer = resolve));
      const view = render(<Shown />);
      fireEvent.change(writer(view), { target: { value: "Pack from [[Packing]]. TYPED" } });
      const read = useStore.getState().refreshItem(linking.id);
      fireEvent.blur(writer(view));
      await vi.waitFor(() => expect(bridge.count("item_get")).toBe(1));
      expect(saved()).toEqual([]);
      await act(async () => {
        answer(stored("Pack from [[Packing list]]."));
        await read;
      });
      expect(writer(view).value).toBe("Pack from [[Packing list]]. TYPED");
      await vi.waitFor(() => expect(saved()).toEqual(["Pack from [[Packing list]]. TYPED"]), { timeout: 3000 });
    });

    it("holds a save back while a title save, which may rewrite its links, is on its way", async () => {
      let answer: (item: unknown) => void = () => {};
      bridge.handlers.item_update = (args) =>
        (args.patch as { title?: string }).title !== undefined
          ? new Promise((resolve) => (answer = resolve))
          : { ...linking, ...(args.patch as object) };
      const view = render(<NoteEditor note={linking} fresh={true} />);
      fireEvent.change(writer(view), { target: { value: "Pack from [[Packing]]. TYPED" } });
      const renamed = useStore.getState().update(packing.id, { title: "Packing list" });
      fireEvent.blur(writer(view));
      await act(async () => {});
      expect(saved()).toEqual([]);
      await act(async () => {
        answer({ ...packing, title: "Packing list" });
        await renamed;
      });
      await vi.waitFor(() => expect(saved()).toEqual(["Pack from [[Packing]]. TYPED"]), { timeout: 3000 });
    });

    it("takes the stored body when nothing is typed, and keeps typing a failed save rolled back", async () => {
      const view = render(<Shown />);
      act(() => land("Pack from [[Packing list]]."));
      expect(writer(view).value).toBe("Pack from [[Packing list]].");
      expect(saved()).toEqual([]);

      bridge.fail("item_update", "Database error: disk is full");
      fireEvent.change(writer(view), { target: { value: "Pack from [[Packing list]]. more" } });
      act(() => land("Pack from [[Packing list]]. more"));
      act(() => land("Pack from [[Packing list]]."));
      expect(writer(view).value).toBe("Pack from [[Packing list]]. more");
    });
  });
});
