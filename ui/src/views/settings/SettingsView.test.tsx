import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { installBridge, removeBridge } from "../../test/fakeBridge";
import { resetStore, useStore } from "../../store/store";
import { openSettingsPane, useSettingsNav } from "./navigation";
import { FOUND_MS } from "./useFoundScroll";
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
  vi.useRealTimers();
});

const region = () => screen.getByRole("region");
const tab = (name: RegExp) => screen.getByRole("tab", { name });

describe("the settings page", () => {
  it("shows the head, the tab bar with its groups, and the current pane in a region named by its title", () => {
    render(<SettingsView />);
    expect(screen.getByRole("heading", { level: 1, name: "Settings" })).toBeTruthy();
    expect(screen.getByText("Back office")).toBeTruthy();
    const bar = screen.getByRole("tablist", { name: "Settings sections" });
    expect(bar.querySelectorAll('[role="tab"]')).toHaveLength(12);
    expect(bar.querySelectorAll(".set-tab-sep")).toHaveLength(2);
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
    // A pane's own block may share the pane's title (Lockbox); the pane's region comes first.
    expect(screen.getAllByRole("region", { name: title })[0]?.id).toBe("set-pane");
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

const box = () => screen.getByRole("textbox", { name: "Find a setting" });
const results = () => screen.queryAllByRole("button").filter((b) => b.classList.contains("set-finder-result"));
const status = () => screen.getByRole("status");

describe("finding a setting", () => {
  it("lists matches with their pane and counts them in the live region", () => {
    render(<SettingsView />);
    expect(status().textContent).toBe("");
    fireEvent.change(box(), { target: { value: "backup folder" } });
    expect(screen.getByRole("list", { name: "Matching settings" })).toBeTruthy();
    expect(results().map((b) => b.textContent)).toEqual(["Keep a copyBackup"]);
    expect(status().textContent).toBe("1 setting found");
    fireEvent.change(box(), { target: { value: "a" } });
    expect(results()).toHaveLength(8);
    expect(status().textContent).toBe("8 settings found");
    fireEvent.change(box(), { target: { value: "  qqq  " } });
    expect(screen.getByText("Nothing matches “qqq”.")).toBeTruthy();
    expect(status().textContent).toBe("No settings found");
  });

  it("Enter opens the first result at its block and empties the box", () => {
    vi.useFakeTimers();
    render(<SettingsView />);
    fireEvent.change(box(), { target: { value: "restore" } });
    fireEvent.keyDown(box(), { key: "Enter" });
    expect(box()).toHaveProperty("value", "");
    expect(screen.getByRole("region", { name: "Backup" })).toBeTruthy();
    expect(useSettingsNav.getState().request).toMatchObject({ pane: "backup", block: "restore" });
    expect(useStore.getState().route.tab).toBe("backup");
  });

  it("Escape empties a full box and stops there; an empty box lets it through", () => {
    render(<SettingsView />);
    const outer = vi.fn();
    document.addEventListener("keydown", outer);
    fireEvent.change(box(), { target: { value: "dark" } });
    fireEvent.keyDown(box(), { key: "Escape" });
    expect(box()).toHaveProperty("value", "");
    expect(outer).not.toHaveBeenCalled();
    fireEvent.keyDown(box(), { key: "Escape" });
    expect(outer).toHaveBeenCalledTimes(1);
    document.removeEventListener("keydown", outer);
  });

  it("Down and Up walk the results, Up from the first goes back to the box, Escape empties and refocuses", () => {
    render(<SettingsView />);
    box().focus();
    fireEvent.change(box(), { target: { value: "window" } });
    fireEvent.keyDown(box(), { key: "ArrowDown" });
    const [first, second] = results();
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(first!, { key: "ArrowDown" });
    expect(document.activeElement).toBe(second);
    fireEvent.keyDown(second!, { key: "ArrowUp" });
    fireEvent.keyDown(first!, { key: "ArrowUp" });
    expect(document.activeElement).toBe(box());
    fireEvent.keyDown(box(), { key: "ArrowDown" });
    fireEvent.keyDown(results()[0]!, { key: "Escape" });
    expect(box()).toHaveProperty("value", "");
    expect(document.activeElement).toBe(box());
  });

  it("the clear button empties and focuses the box; a press outside the top bar empties it too", () => {
    render(<SettingsView />);
    fireEvent.change(box(), { target: { value: "tray" } });
    fireEvent.click(screen.getByRole("button", { name: "Clear search" }));
    expect(box()).toHaveProperty("value", "");
    expect(document.activeElement).toBe(box());
    fireEvent.change(box(), { target: { value: "tray" } });
    fireEvent.pointerDown(screen.getByRole("tab", { name: /Data/ }));
    expect(box()).toHaveProperty("value", "tray");
    fireEvent.pointerDown(region());
    expect(box()).toHaveProperty("value", "");
  });

  it("a clicked result opens its pane, marks the block for a while and focuses its heading", async () => {
    vi.useFakeTimers();
    render(<SettingsView />);
    fireEvent.change(box(), { target: { value: "database" } });
    fireEvent.click(results()[0]!, { detail: 1 });
    expect(results()).toHaveLength(0);
    await act(async () => { vi.advanceTimersByTime(50); });
    const card = document.getElementById("set-data")!;
    expect(card.classList.contains("is-found")).toBe(true);
    expect(document.activeElement?.id).toBe("set-data-title");
    await act(async () => { vi.advanceTimersByTime(FOUND_MS - 100); });
    expect(card.classList.contains("is-found")).toBe(true);
    await act(async () => { vi.advanceTimersByTime(200); });
    expect(card.classList.contains("is-found")).toBe(false);
  });
});

describe("the tab bar's keys", () => {
  it("Right and Left wrap, Home and End jump, and the focused tab opens its pane", () => {
    useStore.setState({ route: { view: "settings", tab: "appearance" } });
    render(<SettingsView />);
    const first = tab(/^Appearance/);
    first.focus();
    fireEvent.keyDown(first, { key: "ArrowLeft" });
    expect(document.activeElement).toBe(tab(/^Backup/));
    expect(screen.getByRole("region", { name: "Backup" })).toBeTruthy();
    fireEvent.keyDown(document.activeElement!, { key: "ArrowRight" });
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(first, { key: "End" });
    fireEvent.keyDown(document.activeElement!, { key: "Home" });
    fireEvent.keyDown(document.activeElement!, { key: "ArrowRight" });
    expect(document.activeElement).toBe(tab(/^Glass/));
    expect(screen.getByRole("region", { name: "Glass & background" })).toBeTruthy();
    expect(tab(/^Glass/).getAttribute("tabindex")).toBe("0");
  });

  it("the pane title takes focus only after a keyboard click", async () => {
    vi.useFakeTimers();
    render(<SettingsView />);
    fireEvent.click(tab(/^About/), { detail: 1 });
    await act(async () => { vi.advanceTimersByTime(50); });
    expect(document.activeElement?.id).not.toBe("set-sec-title");
    fireEvent.click(tab(/^Data/), { detail: 0 });
    await act(async () => { vi.advanceTimersByTime(50); });
    expect(document.activeElement?.id).toBe("set-sec-title");
    expect(document.activeElement?.textContent).toBe("Data");
  });
});
