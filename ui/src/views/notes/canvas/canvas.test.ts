import { describe, expect, it } from "vitest";
import {
  addWire, arrange, type Canvas, type CanvasCard, dragPosition, emptyCanvas, fitView, moveCard, NEWER_VERSION,
  newCardPlace, readCanvas, recordChange, redoStep, removeCard, resizeCard, stepZoom, UNDO_KEEP, undoStep,
  UNREADABLE, wireShape, type History,
} from "./canvasModel";
import { createSaveQueue, type SaveState } from "./saveQueue";

const card = (id: string, over: Partial<CanvasCard> = {}): CanvasCard => ({
  id, kind: "text", title: id, text: "", x: 0, y: 0, width: 300, ...over,
});
const withCards = (...ids: string[]): Canvas => ({ version: 1, nodes: ids.map((id) => card(id)), edges: [] });
const read = (raw: unknown) => {
  const r = readCanvas(raw);
  if (!r.ok) throw new Error(r.error);
  return r.canvas;
};

describe("reading a stored canvas", () => {
  it("clamps sizes and floors positions", () => {
    const c = read({ nodes: [{ id: "a", width: 2000, height: 50, x: -30, y: "7", kind: "odd", title: 3 }, { id: "b", width: 100, height: 9000 }] });
    expect(c.nodes[0]).toEqual({ id: "a", kind: "text", title: "", text: "", x: 0, y: 0, width: 1000, height: 200 });
    expect(c.nodes[1]).toMatchObject({ width: 240, height: 1600 });
    expect(read({ nodes: [{ id: "c", width: Infinity }] }).nodes[0]).toMatchObject({ width: 300 });
    expect(read({ nodes: [{ id: "c" }] }).nodes[0].height).toBeUndefined();
  });

  it("drops a repeated card id and every wire that breaks the rule", () => {
    const c = read({
      version: 1,
      nodes: [{ id: "a", title: "first" }, { id: "a", title: "second" }, { id: "b" }, { title: "no id" }],
      edges: [
        { id: "w1", from: "a", to: "b" },
        { id: "w2", from: "a", to: "a" },
        { id: "w3", from: "a", to: "gone" },
        { id: "w4", from: "a", to: "b" },
        { id: "w1", from: "b", to: "a" },
        { from: "b", to: "a" },
        { id: "w5", from: "b", to: "a", label: "back" },
      ],
    });
    expect(c.nodes.map((n) => n.title)).toEqual(["first", ""]);
    expect(c.edges.map((e) => e.id)).toEqual(["w1", "w5"]);
    expect(c.edges[1].label).toBe("back");
  });

  it.each([
    [{ version: 2, nodes: [] }, NEWER_VERSION],
    [{ version: "1" }, NEWER_VERSION],
    ["text", UNREADABLE],
    [{ nodes: {} }, UNREADABLE],
  ])("refuses %j", (raw, error) => {
    expect(readCanvas(raw)).toEqual({ ok: false, error });
  });

  it("reads nothing stored as an empty canvas", () => {
    expect(read(undefined)).toEqual(emptyCanvas());
  });
});

describe("board operations", () => {
  it("moves, resizes and removes with their rules", () => {
    const c = withCards("a", "b");
    expect(moveCard(c, "a", -5, 40).nodes[0]).toMatchObject({ x: 0, y: 40 });
    expect(resizeCard(c, "a", 5000, 10).nodes[0]).toMatchObject({ width: 1000, height: 200 });
    expect(resizeCard(c, "a", NaN)).toBe(c);
    const wired = addWire(c, { id: "w", from: "a", to: "b", label: "" });
    expect(addWire(wired, { id: "x", from: "a", to: "b", label: "" })).toBe(wired);
    expect(removeCard(wired, "b")).toEqual({ version: 1, nodes: [card("a")], edges: [] });
  });

  it("turns a 300-pixel drag at zoom 0.5 into 600 board pixels, snapping to 24", () => {
    expect(dragPosition(10, 300, 0.5, false)).toBe(610);
    const snapped = dragPosition(10, 300, 0.5, true);
    expect(snapped % 24).toBe(0);
    expect(snapped).toBe(600);
    expect(dragPosition(10, -400, 1, false)).toBe(0);
  });

  it("arranges five cards as a column at x = 48, and as a grid", () => {
    const five = withCards("a", "b", "c", "d", "e");
    const column = arrange(five, "column");
    expect(column.nodes.map((n) => n.x)).toEqual([48, 48, 48, 48, 48]);
    expect(column.nodes.map((n) => n.y)).toEqual([48, 478, 908, 1338, 1768]);
    const grid = arrange({ ...five, nodes: five.nodes.map((n, i) => (i === 1 ? { ...n, width: 420 } : n)) }, "grid");
    expect(grid.nodes.map((n) => [n.x, n.y])).toEqual([[48, 48], [538, 48], [1028, 48], [48, 478], [538, 478]]);
  });

  it("steps the zoom by a tenth within its limits and fits the cards", () => {
    expect(stepZoom(1, 0.1)).toBe(1.1);
    expect(stepZoom(0.2, -0.1)).toBe(0.2);
    expect(stepZoom(1.6, 0.1)).toBe(1.6);
    const fit = fitView([card("a", { x: 100, y: 100 }), card("b", { x: 700, y: 100, height: 400 })], { width: 970, height: 470 }, () => undefined);
    expect(fit).toEqual({ zoom: 1, left: 65, top: 65 });
  });

  it("places new cards near the visible corner, stepping in", () => {
    expect(newCardPlace(100.4, 50, 0)).toEqual({ x: 148, y: 98 });
    expect(newCardPlace(0, 0, 6)).toEqual({ x: 76, y: 76 });
  });

  it("draws a wire from the right edge to the left edge, 28 pixels down", () => {
    const shape = wireShape(card("a", { x: 0, y: 0 }), card("b", { x: 500, y: 100 }));
    expect(shape.path).toBe("M 300 28 C 400 28, 400 128, 500 128");
    expect(shape.labelX).toBe(400);
    expect(shape.labelY).toBe(78 - 9);
  });
});

describe("undo history", () => {
  it("keeps 50 entries, dropping the oldest, and a new change cuts the redo branch", () => {
    let history: History = { undo: [], redo: [] };
    const canvases = Array.from({ length: 52 }, (_, i) => withCards(`c${i}`));
    for (let i = 1; i < 52; i++) history = recordChange(history, canvases[i - 1], canvases[i]);
    expect(history.undo).toHaveLength(UNDO_KEEP);
    expect(history.undo[0]).toBe(canvases[1]);
    const back = undoStep(history, canvases[51])!;
    expect(back.canvas).toBe(canvases[50]);
    expect(redoStep(back.history, back.canvas)!.canvas).toBe(canvases[51]);
    const branched = recordChange(back.history, back.canvas, withCards("new"));
    expect(redoStep(branched, withCards("new"))).toBeNull();
    expect(recordChange(history, canvases[3], canvases[3])).toBe(history);
  });
});

describe("the save queue", () => {
  it("saves three quick changes one after another against a slow update", async () => {
    let running = 0;
    let most = 0;
    const sent: string[] = [];
    let current = withCards("one");
    const states: SaveState[] = [];
    const queue = createSaveQueue<Canvas>(
      async (c) => {
        running++;
        most = Math.max(most, running);
        await new Promise((r) => setTimeout(r, 20));
        sent.push(c.nodes[0].id);
        running--;
        return true;
      },
      () => current,
      (s) => states.push(s),
    );
    for (const id of ["one", "two", "three"]) {
      current = withCards(id);
      queue.save(current);
    }
    await queue.idle();
    expect(most).toBe(1);
    expect(sent[0]).toBe("one");
    expect(sent[sent.length - 1]).toBe("three");
    expect(states[states.length - 1]).toBe("saved");
  });

  it("reports an error when the update fails", async () => {
    const states: SaveState[] = [];
    const c = emptyCanvas();
    const queue = createSaveQueue<Canvas>(async () => false, () => c, (s) => states.push(s));
    queue.save(c);
    await queue.idle();
    expect(states).toEqual(["saving", "error"]);
  });
});
