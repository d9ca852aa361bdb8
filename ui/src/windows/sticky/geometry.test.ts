import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { changeConcernsWindow, geometrySaver } from "./geometry";

describe("the sticky window", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("saves one geometry 600 ms after a drag, in logical pixels", async () => {
    const saved: unknown[] = [];
    const measure = vi.fn(async () => ({ scaleFactor: 1.5, x: 300, y: 150, width: 480, height: 450 }));
    const saver = geometrySaver(measure, async (g) => saved.push(g));
    for (let i = 0; i < 10; i++) {
      saver.touch();
      vi.advanceTimersByTime(50);
    }
    await vi.advanceTimersByTimeAsync(549);
    expect(measure).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(measure).toHaveBeenCalledTimes(1);
    expect(saved).toEqual([{ x: 200, y: 100, w: 320, h: 300 }]);
  });

  it("ignores a failed or malformed measure", async () => {
    const save = vi.fn(async () => null);
    geometrySaver(async () => { throw "nope"; }, save).touch();
    geometrySaver(async () => ({ x: 1 }), save).touch();
    await vi.advanceTimersByTimeAsync(700);
    expect(save).not.toHaveBeenCalled();
  });

  it.each([
    [{ id: "n1", from: "sticky-n1" }, false],
    [{ id: "n1", from: "main" }, true],
    [{ id: "n2", from: "main" }, false],
    [null, false],
  ])("item-changed %j concerns the window: %s", (payload, yes) => {
    expect(changeConcernsWindow(payload, "n1", "sticky-n1")).toBe(yes);
  });
});
