import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook } from "@testing-library/react";
import { resetStore, useStore } from "../store/store";
import { normalizeAppearance } from "../look/normalize";
import { useLook } from "./useLook";

// A system colour scheme that the test can flip.
let dark = false;
const listeners = new Set<() => void>();
beforeEach(() => {
  resetStore();
  dark = false;
  listeners.clear();
  window.matchMedia = vi.fn((query: string) => ({
    get matches() {
      return query.includes("dark") && dark;
    },
    media: query,
    addEventListener: (_: string, cb: () => void) => listeners.add(cb),
    removeEventListener: (_: string, cb: () => void) => listeners.delete(cb),
  })) as unknown as typeof window.matchMedia;
  document.documentElement.removeAttribute("data-palette");
  document.documentElement.removeAttribute("data-theme");
});
afterEach(cleanup);

const wear = (change: Record<string, unknown>) =>
  act(() => useStore.setState({ settings: { ...useStore.getState().settings, appearance: normalizeAppearance(change) } }));
const root = () => document.documentElement.dataset;

describe("useLook", () => {
  it("waits for the stored settings, then follows every change of the look", () => {
    renderHook(() => useLook());
    wear({ theme: "fjord" });
    expect(root().palette).toBeUndefined();
    act(() => useStore.setState({ ready: true }));
    expect(root().palette).toBe("fjord");
    wear({ theme: "matcha" });
    expect(root().palette).toBe("matcha");
  });

  it("leaves the page alone while a preview is on screen", () => {
    act(() => useStore.setState({ ready: true, previewing: true }));
    renderHook(() => useLook());
    wear({ theme: "sakura" });
    expect(root().palette).toBeUndefined();
    act(() => useStore.setState({ previewing: false }));
    expect(root().palette).toBe("sakura");
  });

  it("follows the system scheme while the mode is system, and only then", () => {
    act(() => useStore.setState({ ready: true }));
    renderHook(() => useLook());
    wear({ mode: "system" });
    expect(root().theme).toBe("light");
    dark = true;
    act(() => listeners.forEach((cb) => cb()));
    expect(root().theme).toBe("dark");
    wear({ mode: "light" });
    expect(listeners.size).toBe(0);
    expect(root().theme).toBe("light");
  });
});
