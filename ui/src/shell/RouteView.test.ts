import { afterEach, describe, expect, it, vi } from "vitest";
import { preloadViewsInTurn } from "./RouteView";

afterEach(() => {
  vi.useRealTimers();
});

describe("preloadViewsInTurn", () => {
  it("reads nothing before its first gap and stops when cancelled", async () => {
    vi.useFakeTimers();
    const cancel = preloadViewsInTurn(250);
    expect(vi.getTimerCount()).toBe(1);
    cancel();
    expect(vi.getTimerCount()).toBe(0);
    await vi.advanceTimersByTimeAsync(5000);
    expect(vi.getTimerCount()).toBe(0);
  });
});
