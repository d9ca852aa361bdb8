import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { installBridge, removeBridge } from "../../test/fakeBridge";
import { resetStore, useStore } from "../../store/store";
import { openSettingsPane, useSettingsNav } from "./navigation";
import { SettingsView } from "./SettingsView";

beforeEach(() => {
  resetStore();
  useSettingsNav.setState({ last: "appearance", request: null });
  useStore.setState({ route: { view: "settings" } });
  installBridge({});
});
afterEach(() => {
  cleanup();
  removeBridge();
});

// The pane area; the blocks inside a pane are regions too.
const region = () => document.getElementById("set-pane")!;
const tab = (name: RegExp) => screen.getByRole("tab", { name });

describe("the settings page", () => {
  it("shows the head, the tab bar with its groups, and the current pane in a region named by its title", () => {
    render(<SettingsView />);
    expect(screen.getByRole("heading", { level: 1, name: "Settings" })).toBeTruthy();
    expect(screen.getByText("Back office")).toBeTruthy();
    const bar = screen.getByRole("tablist", { name: "Settings sections" });
    expect(bar.querySelectorAll('[role="tab"]')).toHaveLength(12);
    expect(bar.querySelectorAll('[role="separator"]')).toHaveLength(2);
    expect(tab(/Glass & background/).getAttribute("title")).toBe("Glass & background · The look");
    expect(tab(/Backup/).getAttribute("title")).toBe("Backup · The office");
    expect(region().getAttribute("aria-labelledby")).toBe("set-sec-title");
    expect(screen.getByRole("region", { name: "Appearance" })).toBeTruthy();
    // Only the current tab is in the tab order.
    expect(bar.querySelectorAll('[tabindex="0"]')).toHaveLength(1);
  });

  it.each([
    ["restore", "Backup"],
    ["vault", "Lockbox"],
    ["BACKUP", "Backup"],
    ["updates", "About"],
  ])("the route tab %s opens %s", (t, title) => {
    useStore.setState({ route: { view: "settings", tab: t } });
    render(<SettingsView />);
    expect(screen.getByRole("region", { name: title })).toBeTruthy();
  });

  it("an unknown tab shows the pane shown last", () => {
    render(<SettingsView />);
    act(() => useStore.getState().go({ view: "settings", tab: "security" }));
    expect(screen.getByRole("region", { name: "Security & privacy" })).toBeTruthy();
    act(() => useStore.getState().go({ view: "settings", tab: "nonsense" }));
    expect(screen.getByRole("region", { name: "Security & privacy" })).toBeTruthy();
  });

  it("a tab click opens its pane and puts its id in the route without a history entry", () => {
    useStore.setState({ route: { view: "settings", tab: "look" }, history: [] });
    render(<SettingsView />);
    fireEvent.click(tab(/^Data/), { detail: 1 });
    expect(screen.getByRole("region", { name: "Data" })).toBeTruthy();
    expect(useStore.getState().route).toEqual({ view: "settings", tab: "data" });
    expect(useStore.getState().history).toEqual([]);
  });

  it("opening a pane from elsewhere goes to the settings page", () => {
    useStore.setState({ route: { view: "today" } });
    openSettingsPane("backup", { block: "keep" });
    expect(useStore.getState().route).toEqual({ view: "settings", tab: "backup" });
    expect(useSettingsNav.getState().last).toBe("backup");
  });
});
