import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render, screen } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../test/fakeBridge";
import { makeItem } from "../test/makeItem";
import { resetStore, useStore } from "../store/store";
import { MainShell } from "./MainShell";
import { invokeCommand } from "../bridge/invoke";
import type { VeskIpc } from "../bridge/ipc";

const security = (locked: boolean) => ({
  config: { enabled: true, idleMinutes: 15, lockOnHide: false, lockOnSleep: true, unlockLockbox: true, encryptData: false, rememberDevice: false, contentProtection: false, blurInactive: false },
  locked, vaultInitialized: true, pinSet: false, remainingMs: null, keychainError: null,
});

let bridge: FakeBridge;
let ops: string[];
beforeEach(() => {
  resetStore();
  bridge = installBridge({
    settings_get: () => ({ onboarded: true }),
    app_info: () => ({ platform: "linux", version: "0.5.0", dataDir: "/d" }),
    security_status: () => security(false),
    items_list: () => [makeItem({ title: "First" })],
    links_list: () => [],
    vault_status: () => ({ initialized: true, unlocked: false, remainingMs: null }),
  });
  ops = [];
  (window.__VESK_IPC__ as VeskIpc).op = async (name) => {
    ops.push(name);
    return null;
  };
});
afterEach(async () => {
  // The boot shows the window on the next frame, or 100 ms on at the latest: let that happen.
  await new Promise((resolve) => setTimeout(resolve, 150));
  cleanup();
  removeBridge();
});

describe("MainShell", () => {
  it("boots into the app and then shows the window", async () => {
    render(<MainShell />);
    await screen.findByLabelText("Quick note");
    expect(useStore.getState().items.map((i) => i.title)).toEqual(["First"]);
    await vi.waitFor(() => expect(ops).toContain("window_show"));
  });

  it("shows the window from a hidden view, which runs no animation frames", async () => {
    const visibility = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    const frames = vi.spyOn(window, "requestAnimationFrame").mockImplementation(() => 0);
    try {
      render(<MainShell />);
      await vi.waitFor(() => expect(ops).toContain("window_show"));
      expect(frames).not.toHaveBeenCalled();
    } finally {
      visibility.mockRestore();
      frames.mockRestore();
    }
  });

  it("shows the window and the error even when settings_get fails", async () => {
    bridge.fail("settings_get", "Database error: disk I/O error");
    render(<MainShell />);
    await screen.findByText("Database error: disk I/O error");
    await vi.waitFor(() => expect(ops).toContain("window_show"));
  });

  it("shows the welcome flow until onboarded", async () => {
    bridge.handlers.settings_get = () => ({});
    render(<MainShell />);
    await screen.findByRole("heading", { name: "Everything in its place." });
    expect(document.documentElement.dataset.onboarding).toBe("");
    expect(useStore.getState().previewing).toBe(true);
  });

  it("switches to the lock screen when a command meets the app lock, and keeps the route", async () => {
    render(<MainShell />);
    await screen.findByLabelText("Quick note");
    act(() => useStore.getState().go({ view: "notes" }));
    bridge.fail("items_list", "Vesk is locked.");
    await act(() => invokeCommand("items_list").catch(() => {}));
    expect(screen.getByRole("heading", { name: "Vesk is locked." })).toBeTruthy();
    expect(useStore.getState().items).toEqual([]);
    expect(useStore.getState().route.view).toBe("notes");
  });

  it("locks out on the app-locked event and refreshes an item changed elsewhere", async () => {
    render(<MainShell />);
    await screen.findByLabelText("Quick note");
    const item = useStore.getState().items[0];
    bridge.handlers.item_get = () => ({ ...item, title: "Changed in quick" });
    await act(async () => {
      bridge.emit("vesk://item-changed", { id: item.id, from: "main" });
      bridge.emit("vesk://item-changed", { id: item.id, from: "quick" });
    });
    await vi.waitFor(() => expect(useStore.getState().items[0].title).toBe("Changed in quick"));
    expect(bridge.count("item_get")).toBe(1);
    act(() => bridge.emit("vesk://app-locked"));
    expect(screen.getByRole("heading", { name: "Vesk is locked." })).toBeTruthy();
  });

  it("draws the lock screen without the custom CSS, and wears it again once unlocked", async () => {
    bridge.handlers.settings_get = () => ({ onboarded: true, appearance: { customCss: ".lock-screen { display: none }" } });
    render(<MainShell />);
    await screen.findByLabelText("Quick note");
    const media = () => document.getElementById("vesk-custom-css")?.getAttribute("media");
    expect(media()).toBe("all");
    act(() => bridge.emit("vesk://app-locked"));
    expect(screen.getByRole("heading", { name: "Vesk is locked." })).toBeTruthy();
    expect(media()).toBe("not all");
    act(() => useStore.setState({ security: security(false) }));
    await screen.findByLabelText("Quick note");
    expect(media()).toBe("all");
  });

  it("takes dropped paths for the folder-drop dialog", async () => {
    render(<MainShell />);
    await screen.findByLabelText("Quick note");
    act(() => bridge.emit("vesk-window://file-drop", { paths: ["/home/sam/code"] }));
    act(() => bridge.emit("vesk-window://file-drop", { paths: [] }));
    expect(useStore.getState().droppedPaths).toEqual(["/home/sam/code"]);
  });
});
