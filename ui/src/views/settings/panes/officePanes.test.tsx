import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../../../test/fakeBridge";
import { resetStore, useStore } from "../../../store/store";
import { setUpdaterForTests } from "../../../hooks/updateSchedule";
import { useSettingsNav } from "../navigation";
import { AboutPane } from "./AboutPane";
import { DataPane } from "./DataPane";

const shell = vi.hoisted(() => ({ on: false }));
vi.mock("../../../bridge/ipc", async (original) => {
  const real = await original<typeof import("../../../bridge/ipc")>();
  return { ...real, get inShell() { return shell.on; } };
});

let bridge: FakeBridge;
beforeEach(() => {
  resetStore();
  shell.on = false;
  useStore.setState({ platform: "linux", route: { view: "settings", tab: "data" } });
  bridge = installBridge({
    app_info: () => ({ platform: "linux", version: "0.5.0", dataDir: "/home/sam/.local/share/vesk" }),
    db_info: () => ({ path: "/home/sam/.local/share/vesk/vesk.db", size: 5 * 1024 * 1024 + 300_000 }),
    reveal_path: () => null,
    open_path: () => null,
    settings_set: (a) => (a as { settings: unknown }).settings,
  });
});
afterEach(() => {
  cleanup();
  removeBridge();
  setUpdaterForTests(null);
});

const flush = () => act(async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
});

describe("the data pane", () => {
  it("shows the database and its size, and shows it in Files", async () => {
    render(<DataPane />);
    expect(screen.getByText("Looking…")).toBeTruthy();
    await flush();
    expect(screen.getByText("/home/sam/.local/share/vesk/vesk.db")).toBeTruthy();
    expect(screen.getByText("5.3 MB")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Show in Files" }));
    await flush();
    expect(bridge.calls.find((c) => c.cmd === "reveal_path")?.args).toEqual({ path: "/home/sam/.local/share/vesk/vesk.db" });
  });

  it("cuts a long path to 72 characters and shows a failure in place of the value", async () => {
    bridge.handlers.db_info = () => ({ path: `/home/sam/${"deep/".repeat(30)}vesk.db`, size: 900 });
    const { unmount } = render(<DataPane />);
    await flush();
    const shown = document.querySelector(".set-db .set-mono")!;
    expect(shown.textContent).toHaveLength(72);
    expect(screen.getByText("900 B")).toBeTruthy();
    unmount();
    bridge.fail("db_info", "The database can't be read.");
    render(<DataPane />);
    await flush();
    expect(screen.getByText("The database can't be read.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Show in Files" })).toHaveProperty("disabled", true);
  });

  it("Open Backup goes to the backup pane", () => {
    render(<DataPane />);
    fireEvent.click(screen.getByRole("button", { name: "Open Backup" }), { detail: 1 });
    expect(useStore.getState().route).toEqual({ view: "settings", tab: "backup" });
    expect(useSettingsNav.getState().last).toBe("backup");
  });
});

describe("the about pane", () => {
  it("shows the version, platform and data folder once app_info answers", async () => {
    render(<AboutPane />);
    expect(screen.getAllByText("…")).toHaveLength(2);
    await flush();
    expect(screen.getByText("0.5.0")).toBeTruthy();
    expect(screen.getByText("Linux · browser preview")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Open folder" }));
    await flush();
    expect(bridge.calls.find((c) => c.cmd === "open_path")?.args).toEqual({ path: "/home/sam/.local/share/vesk" });
    expect(screen.getByText("Everything in its place.")).toBeTruthy();
  });

  it("outside the desktop app the check is disabled and says why", () => {
    render(<AboutPane />);
    expect(screen.getByText("Updates need the desktop app.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Check for updates" })).toHaveProperty("disabled", true);
  });

  it("in the desktop app the button runs the manual check", async () => {
    shell.on = true;
    const check = vi.fn(async () => null);
    setUpdaterForTests({ check, restart: async () => {} });
    render(<AboutPane />);
    expect(screen.getByText("Asks right away and says what it found.")).toBeTruthy();
    expect(screen.queryByText(/browser preview/)).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    await flush();
    expect(check).toHaveBeenCalledTimes(1);
    expect(useStore.getState().toasts.map((t) => t.text)).toContain("You're on the latest Vesk.");
  });

  it("the switch saves autoUpdate, and app_info's failure shows its sentence", async () => {
    bridge.fail("app_info", "No answer.");
    render(<AboutPane />);
    await flush();
    expect(screen.getAllByText("No answer.").length).toBeGreaterThan(0);
    const sw = screen.getByRole("switch", { name: "Look for updates" });
    expect(sw.getAttribute("aria-checked")).toBe("true");
    fireEvent.click(sw);
    await flush();
    expect(useStore.getState().settings.autoUpdate).toBe(false);
    expect(bridge.calls.some((c) => c.cmd === "settings_set")).toBe(true);
  });

  it("names the engine in the hint of This computer", () => {
    render(<AboutPane />);
    expect(screen.getByText(/^Vesk draws itself with .+\. Here's what that allows\.$/)).toBeTruthy();
    expect(screen.getAllByText(/Works|Not here/)).toHaveLength(3);
  });
});
