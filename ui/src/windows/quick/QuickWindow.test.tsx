import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../../test/fakeBridge";
import { makeItem } from "../../test/makeItem";
import type { VeskIpc } from "../../bridge/ipc";
import type { VaultStatus } from "../../store/types";
import { QuickWindow } from "./QuickWindow";

const security = (locked: boolean, pinSet = false) => ({
  config: {}, locked, vaultInitialized: true, pinSet, remainingMs: null, keychainError: null,
});
const open: VaultStatus = { initialized: true, unlocked: true, remainingMs: 60_000 };
const shut: VaultStatus = { initialized: true, unlocked: false, remainingMs: null };
const login = (title: string, updatedAt: number, over = {}) => makeItem({
  id: title.toLowerCase(), kind: "secret", title, updatedAt,
  data: { username: `${title.toLowerCase()}-user`, url: `https://${title.toLowerCase()}.example`, hasPassword: true, hasTotp: true },
  ...over,
});

let bridge: FakeBridge;
let ops: string[];
let vault = open;
let appLocked = false;
beforeEach(() => {
  vault = open;
  appLocked = false;
  bridge = installBridge({
    settings_get: () => ({ appearance: { mode: "light" } }),
    security_status: () => security(appLocked, true),
    vault_status: () => vault,
    items_list: () => [login("Old", 1), login("New", 2), login("Gone", 3, { archived: true })],
    vault_copy: ({ field }) => (field === "password" ? 30 : 0),
    vault_totp: () => ({ code: "654321", secondsLeft: 20, period: 30 }),
    clipboard_write: () => null,
    open_url: () => null,
    vault_lock: () => shut,
    vault_unlock: () => { vault = open; return open; },
  }, "quick");
  ops = [];
  (window.__VESK_IPC__ as VeskIpc).op = async (name) => {
    ops.push(name);
    return null;
  };
});
afterEach(() => {
  cleanup();
  removeBridge();
  document.documentElement.removeAttribute("style");
  for (const key of Object.keys(document.documentElement.dataset)) delete document.documentElement.dataset[key];
  vi.useRealTimers();
});

const rows = () => screen.queryAllByRole("option").map((r) => r.querySelector(".quick-name")?.textContent);
const press = (key: string, mods: Partial<KeyboardEventInit> = {}) =>
  act(() => {
    window.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, ...mods }));
  });

describe("the quick-access window", () => {
  it("lists open logins newest first, never archived ones, and marks the root", async () => {
    render(<QuickWindow />);
    await screen.findByRole("listbox", { name: "Logins" });
    expect(rows()).toEqual(["New", "Old"]);
    expect(document.documentElement.dataset.window).toBe("quick");
    // The focus is an effect of the ready state, which may run just after the list shows.
    await vi.waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText("Find a login")));
  });

  it("shows at most 60 rows", async () => {
    bridge.handlers.items_list = () => Array.from({ length: 70 }, (_, i) => login(`S${i}`, i));
    render(<QuickWindow />);
    await screen.findByRole("listbox", { name: "Logins" });
    expect(rows()).toHaveLength(60);
    expect(rows()[0]).toBe("S69");
  });

  it("says so when nothing matches, and Enter then does nothing", async () => {
    render(<QuickWindow />);
    const search = await screen.findByLabelText("Find a login");
    fireEvent.change(search, { target: { value: "zzzz" } });
    expect(screen.getByText("No login by that name.")).toBeTruthy();
    press("Enter");
    expect(bridge.count("vault_copy")).toBe(0);
  });

  it("copies the selected row by keys, flashes, then hides", async () => {
    render(<QuickWindow />);
    await screen.findByRole("listbox", { name: "Logins" });
    press("ArrowDown");
    press("ArrowDown");
    press("ArrowUp");
    press("ArrowDown");
    expect(screen.getAllByRole("option")[1].getAttribute("aria-selected")).toBe("true");
    press("Enter");
    await screen.findByText("Password copied · clears in 30s");
    expect(bridge.calls.find((c) => c.cmd === "vault_copy")?.args).toEqual({ id: "old", field: "password" });
    // The flash's end renders a moment after the hide is asked for.
    await vi.waitFor(() => {
      expect(ops).toContain("window_hide");
      expect(screen.queryByText("Password copied · clears in 30s")).toBeNull();
    }, { timeout: 2000 });

    press("Enter", { shiftKey: true });
    await screen.findByText("Username copied");
    press("Enter", { ctrlKey: true });
    await screen.findByText("Code copied");
    expect(screen.getByText("654 321")).toBeTruthy();
    expect(bridge.calls.filter((c) => c.cmd === "vault_copy").at(-1)?.args).toEqual({ id: "old", field: "code" });
    expect(bridge.calls.some((c) => c.cmd === "clipboard_write")).toBe(false);
    press("o", { ctrlKey: true });
    await vi.waitFor(() => expect(bridge.calls.find((c) => c.cmd === "open_url")?.args).toEqual({ url: "https://old.example" }));
  });

  it("says when a login has no one-time code, and reloads after a failed copy", async () => {
    bridge.handlers.vault_totp = () => null;
    render(<QuickWindow />);
    await screen.findByRole("listbox", { name: "Logins" });
    press("Enter", { altKey: true });
    expect((await screen.findByRole("alert")).textContent).toBe("This login has no one-time code.");
    bridge.fail("vault_copy", "That secret no longer exists.");
    const before = bridge.count("items_list");
    press("Enter");
    await vi.waitFor(() => expect(screen.getByRole("alert").textContent).toBe("That secret no longer exists."));
    await vi.waitFor(() => expect(bridge.count("items_list")).toBe(before + 1));
  });

  it("hides on Esc in every state and empties the list when it loses focus", async () => {
    render(<QuickWindow />);
    await screen.findByRole("listbox", { name: "Logins" });
    press("Escape");
    expect(ops).toContain("window_hide");
    ops.length = 0;
    act(() => bridge.emit("vesk-window://focus", { focused: false }));
    expect(ops).toContain("window_hide");
    expect(rows()).toEqual([]);
    act(() => bridge.emit("vesk-window://focus", { focused: true }));
    await vi.waitFor(() => expect(rows()).toEqual(["New", "Old"]));
  });

  it("wears the whole stored look on every load, not only its light or dark", async () => {
    bridge.handlers.settings_get = () => ({ appearance: { theme: "lagoon", mode: "dark" } });
    render(<QuickWindow />);
    await screen.findByRole("listbox", { name: "Logins" });
    const root = document.documentElement;
    expect([root.dataset.palette, root.dataset.theme]).toEqual(["lagoon", "dark"]);
    const darkBg = root.style.getPropertyValue("--bg");
    // The main window switched to a light theme while this one was hidden.
    bridge.handlers.settings_get = () => ({ appearance: { theme: "bistro", mode: "light" } });
    act(() => bridge.emit("vesk://quick-open"));
    await vi.waitFor(() => expect(root.dataset.palette).toBe("bistro"));
    expect(root.dataset.theme).toBe("light");
    expect(root.style.getPropertyValue("--bg")).not.toBe(darkBg);
    expect(root.dataset.window).toBe("quick");
  });

  it("starts afresh on quick-open and turns to the unlock form on the lock events", async () => {
    render(<QuickWindow />);
    const search = await screen.findByLabelText("Find a login");
    fireEvent.change(search, { target: { value: "old" } });
    act(() => bridge.emit("vesk://quick-open"));
    await vi.waitFor(() => expect((screen.getByLabelText("Find a login") as HTMLInputElement).value).toBe(""));

    vault = shut;
    act(() => bridge.emit("vesk://vault-locked"));
    await screen.findByText("The lockbox is shut.");
    expect(document.activeElement).toBe(screen.getByPlaceholderText("Master password"));

    appLocked = true;
    act(() => bridge.emit("vesk://app-locked"));
    await screen.findByText("Vesk is locked.");
    expect(screen.getByPlaceholderText("PIN or master password")).toBeTruthy();
  });

  it("shows no lockbox yet, and the app lock when a command says Vesk is locked", async () => {
    bridge.handlers.vault_status = () => ({ initialized: false, unlocked: false, remainingMs: null });
    const { unmount } = render(<QuickWindow />);
    await screen.findByText("No lockbox yet.");
    expect(screen.getByText("Open Vesk and set a master password in the Lockbox to use quick access.")).toBeTruthy();
    unmount();
    bridge.handlers.vault_status = () => open;
    bridge.fail("items_list", "Vesk is locked.");
    render(<QuickWindow />);
    await screen.findByText("Vesk is locked.");
  });

  it("opens the shut lockbox in place", async () => {
    vault = shut;
    render(<QuickWindow />);
    const field = await screen.findByPlaceholderText("Master password");
    fireEvent.change(field, { target: { value: "the master" } });
    fireEvent.click(screen.getByRole("button", { name: "Unlock" }));
    await screen.findByRole("listbox", { name: "Logins" });
    expect(bridge.calls.find((c) => c.cmd === "vault_unlock")?.args).toEqual({ password: "the master" });
  });

  it.each([
    ["2468", ["app_unlock_pin"]],
    ["13572468", ["app_unlock", "app_unlock_pin"]],
    ["a long master password", ["app_unlock"]],
  ])("unlocks the app with %j through %j", async (typed, tried) => {
    appLocked = true;
    const ok = () => { appLocked = false; return security(false, true); };
    bridge.handlers.app_unlock_pin = ({ pin }) => { if (pin !== "2468" && pin !== "13572468") throw "That PIN isn't right."; return ok(); };
    bridge.handlers.app_unlock = ({ password }) => { if (password !== "a long master password") throw "That isn't the master password."; return ok(); };
    render(<QuickWindow />);
    const field = await screen.findByPlaceholderText("PIN or master password");
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.click(screen.getByRole("button", { name: "Unlock" }));
    await screen.findByRole("listbox", { name: "Logins" });
    expect(bridge.calls.filter((c) => c.cmd.startsWith("app_unlock")).map((c) => c.cmd)).toEqual(tried);
  });

  it("answers a mistyped master password as one, without a PIN try", async () => {
    appLocked = true;
    bridge.fail("app_unlock", "That isn't the master password.");
    bridge.fail("app_unlock_pin", "That PIN isn't right. 4 tries left.");
    render(<QuickWindow />);
    const field = await screen.findByPlaceholderText("PIN or master password");
    fireEvent.change(field, { target: { value: "master pw X" } });
    fireEvent.click(screen.getByRole("button", { name: "Unlock" }));
    expect((await screen.findByRole("alert")).textContent).toBe("That isn't the master password.");
    expect(bridge.calls.filter((c) => c.cmd.startsWith("app_unlock")).map((c) => c.cmd)).toEqual(["app_unlock"]);
  });

  it("shows the last failure and empties the field when every way fails", async () => {
    appLocked = true;
    bridge.fail("app_unlock", "That isn't the master password.");
    bridge.fail("app_unlock_pin", "That PIN isn't right. 4 tries left.");
    render(<QuickWindow />);
    const field = await screen.findByPlaceholderText("PIN or master password") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "123456789" } });
    fireEvent.click(screen.getByRole("button", { name: "Unlock" }));
    expect((await screen.findByRole("alert")).textContent).toBe("That PIN isn't right. 4 tries left.");
    expect(field.value).toBe("");
  });
});
