import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { useAsync, useDebounced, useGrowingCount, usePainted } from "./hooks";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("useAsync", () => {
  it("drops a result that arrives after a newer run, and reports a failure as its sentence", async () => {
    const replies: ((v: string) => void)[] = [];
    const { result, rerender } = renderHook(({ dep }) => useAsync(() => new Promise<string>((r) => replies.push(r)), [dep]), {
      initialProps: { dep: 1 },
    });
    rerender({ dep: 2 });
    await act(async () => {
      replies[1]("new");
      replies[0]("old");
    });
    expect(result.current.data).toBe("new");
    expect(result.current.loading).toBe(false);

    const failing = renderHook(() => useAsync(() => Promise.reject("The lockbox is locked."), []));
    await act(async () => {});
    expect(failing.result.current.error).toBe("The lockbox is locked.");
  });
});

describe("useDebounced", () => {
  it("runs after the quiet time with the last arguments, and flushes when the view goes", () => {
    vi.useFakeTimers();
    const work = vi.fn();
    const { result, unmount } = renderHook(() => useDebounced(work, 300));
    result.current.call("a");
    result.current.call("b");
    vi.advanceTimersByTime(299);
    expect(work).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(work.mock.calls).toEqual([["b"]]);
    result.current.call("c");
    unmount();
    expect(work.mock.calls).toEqual([["b"], ["c"]]);
  });
});

describe("useGrowingCount", () => {
  it("draws the first rows at once, grows after frames to the whole list, and never shrinks under a longer list", async () => {
    const { result, rerender, unmount } = renderHook(({ total }) => useGrowingCount(total, 40, 80), { initialProps: { total: 300 } });
    expect(result.current).toBe(40);
    await waitFor(() => expect(result.current).toBe(300));
    // Filtered down, then back: the whole list at once, no start over.
    rerender({ total: 12 });
    expect(result.current).toBe(12);
    rerender({ total: 300 });
    expect(result.current).toBe(300);
    rerender({ total: 500 });
    await waitFor(() => expect(result.current).toBe(500));
    unmount();
  });

  it("a short list is whole in the first render, and leaving mid-growth leaves nothing pending", () => {
    expect(renderHook(() => useGrowingCount(7)).result.current).toBe(7);
    renderHook(() => useGrowingCount(1000)).unmount();
  });
});

describe("usePainted", () => {
  it("turns true once the first frame is painted, or after the fallback when no frame comes", () => {
    vi.useFakeTimers();
    const frames: FrameRequestCallback[] = [];
    const raf = vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => frames.push(cb));
    try {
      const painted = renderHook(() => usePainted(300));
      expect(painted.result.current).toBe(false);
      act(() => frames[0](0));
      expect(painted.result.current).toBe(false); // the task after the frame has not run yet
      act(() => vi.advanceTimersByTime(0));
      expect(painted.result.current).toBe(true);

      const hidden = renderHook(() => usePainted(300));  // its frame never comes
      act(() => vi.advanceTimersByTime(299));
      expect(hidden.result.current).toBe(false);
      act(() => vi.advanceTimersByTime(1));
      expect(hidden.result.current).toBe(true);
    } finally {
      raf.mockRestore();
    }
  });
});
