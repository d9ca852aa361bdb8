import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetStore, useStore } from "../../../store/store";
import { type FakeBridge, installBridge, removeBridge } from "../../../test/fakeBridge";
import { makeItem } from "../../../test/makeItem";
import { addCard, emptyCanvas, newCard } from "./canvasModel";
import { useCanvasState } from "./useCanvasState";

let bridge: FakeBridge;
const note = makeItem({ title: "Board" });
beforeEach(() => {
  resetStore();
  useStore.setState({ items: [note], links: [] });
});
afterEach(() => {
  cleanup();
  removeBridge();
});

describe("canvas saves", () => {
  it("sends three quick changes one after another against a slow update, then syncs links", async () => {
    let running = 0;
    let most = 0;
    bridge = installBridge({
      item_update: async ({ patch }) => {
        running++;
        most = Math.max(most, running);
        await new Promise((r) => setTimeout(r, 15));
        running--;
        return { ...note, data: (patch as { data: object }).data, updatedAt: 99 };
      },
      links_list: () => [],
    });
    const { result } = renderHook(() => useCanvasState(note.id, emptyCanvas()));
    act(() => {
      for (const id of ["a", "b", "c"]) result.current.commit((c) => addCard(c, newCard(id, "text", { x: 0, y: 0 })));
    });
    expect(result.current.saveState).toBe("saving");
    await act(() => new Promise((r) => setTimeout(r, 120)));
    expect(most).toBe(1);
    const sent = bridge.calls.filter((c) => c.cmd === "item_update").map((c) => (c.args.patch as { data: { canvas: { nodes: { id: string }[] } } }).data.canvas.nodes.map((n) => n.id).join(""));
    expect(sent[0]).toBe("a");
    expect(sent[sent.length - 1]).toBe("abc");
    expect(result.current.saveState).toBe("saved");
    expect(result.current.history.undo).toHaveLength(3);
  });

  it("shows a failed save and saves again on retry", async () => {
    bridge = installBridge({ links_list: () => [] });
    bridge.fail("item_update", "The database is busy.");
    const { result } = renderHook(() => useCanvasState(note.id, emptyCanvas()));
    act(() => result.current.commit((c) => addCard(c, newCard("a", "text", { x: 0, y: 0 }))));
    await act(() => new Promise((r) => setTimeout(r, 10)));
    expect(result.current.saveState).toBe("error");
    bridge.handlers.item_update = () => ({ ...note, updatedAt: 5 });
    act(() => result.current.retry());
    await act(() => new Promise((r) => setTimeout(r, 10)));
    expect(result.current.saveState).toBe("saved");
  });
});
