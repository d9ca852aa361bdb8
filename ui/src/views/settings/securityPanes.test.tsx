import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../../test/fakeBridge";
import { resetStore, useStore } from "../../store/store";
import { defaultSettings } from "../../wire/settings";
import type { LockConfig, SecurityStatus, Settings } from "../../store/types";
import { EverydayPane } from "./panes/EverydayPane";
import { LockboxPane } from "./panes/LockboxPane";
import { SecurityPane } from "./panes/SecurityPane";

const CONFIG: LockConfig = {
  enabled: true, idleMinutes: 120, lockOnHide: false, lockOnSleep: true, unlockLockbox: true,
  encryptData: false, rememberDevice: false, contentProtection: false, blurInactive: false,
};
const status = (config: Partial<LockConfig> = {}, extra: Partial<SecurityStatus> = {}): SecurityStatus => ({
  config: { ...CONFIG, ...config }, locked: false, vaultInitialized: true, pinSet: false, remainingMs: null,
  keychainError: null, ...extra,
});

let bridge: FakeBridge;
let native: SecurityStatus;
let saved: Settings;
beforeEach(() => {
  resetStore();
  native = status();
  saved = { ...defaultSettings(), currency: "USD", onboarded: true };
  useStore.setState({ security: native, platform: "linux", settings: saved });
  bridge = installBridge({
    security_status: () => native,
    security_configure: (args) => {
      if (args.password !== null && args.password !== "right") throw "That isn't the master password.";
      native = { ...native, config: args.config as LockConfig };
      return native;
    },
    pin_set: () => (native = { ...native, pinSet: true }),
    settings_set: (args) => (saved = args.settings as Settings),
    vault_status: () => ({ initialized: true, unlocked: true, remainingMs: null }),
  });
});
afterEach(() => {
  cleanup();
  removeBridge();
});

const configures = () => bridge.calls.filter((c) => c.cmd === "security_configure").map((c) => c.args);
const switchOf = (name: string) => screen.getByRole("switch", { name });

describe("the security pane", () => {
  it("says it needs the desktop app without a status", async () => {
    bridge.fail("security_status", "no");
    useStore.setState({ security: null });
    render(<SecurityPane />);
    expect(screen.getByText("Security settings need the desktop app.")).toBeTruthy();
    expect(screen.queryByRole("switch")).toBeNull();
  });

  it("names each switch by its line's text, tied so a press on the text works the switch", async () => {
    render(<SecurityPane />);
    for (const [line, own] of [
      ["Require a password to open Vesk", "App lock"], ["Lock when hidden or minimized", "Lock when hidden"],
      ["Lock after the computer sleeps", "Lock after sleep"], ["Opening Vesk opens the lockbox too", "Open lockbox with Vesk"],
      ["Remember this device", "Remember this device"], ["Encrypt everything at rest", "Encrypt everything"],
      ["Hide from screenshots and screen sharing", "Hide from screen capture"], ["Blur Vesk when it's in the background", "Blur when in background"],
    ]) {
      expect(switchOf(line).getAttribute("title")).toBe(own);
    }
    fireEvent.click(screen.getByText("Require a password to open Vesk"));
    await screen.findByRole("dialog", { name: "Turn off app lock" });
  });

  it("shows 120 minutes as two hours, and a direct change sends the newest configuration", async () => {
    render(<SecurityPane />);
    const idle = screen.getByLabelText("Lock when idle") as HTMLSelectElement;
    expect(idle.selectedOptions[0]?.textContent).toBe("2 hours");
    expect([...idle.options].map((o) => o.textContent)).toContain("Never");
    // Changed elsewhere since the pane last read it.
    native = status({ blurInactive: true });
    fireEvent.click(switchOf("Hide from screenshots and screen sharing"));
    await waitFor(() => expect(configures()).toHaveLength(1));
    expect(configures()[0]).toEqual({ config: { ...CONFIG, blurInactive: true, contentProtection: true }, password: null });
    await waitFor(() => expect(switchOf("Hide from screenshots and screen sharing").getAttribute("aria-checked")).toBe("true"));
  });

  it("keeps a guarded switch until the password is accepted, and a wrong one in the prompt", async () => {
    render(<SecurityPane />);
    fireEvent.click(switchOf("Encrypt everything at rest"));
    const dialog = await screen.findByRole("dialog", { name: "Encrypt everything" });
    expect(switchOf("Encrypt everything at rest").getAttribute("aria-checked")).toBe("false");
    fireEvent.change(screen.getByLabelText("Master password"), { target: { value: "wrong" } });
    fireEvent.click(screen.getByRole("button", { name: "Encrypt" }));
    expect((await screen.findByRole("alert")).textContent).toBe("That isn't the master password.");
    expect(dialog.isConnected).toBe(true);
    expect(useStore.getState().security?.config.encryptData).toBe(false);
    fireEvent.change(screen.getByLabelText("Master password"), { target: { value: "right" } });
    fireEvent.click(screen.getByRole("button", { name: "Encrypt" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(switchOf("Encrypt everything at rest").getAttribute("aria-checked")).toBe("true");
  });

  it("refuses two different PINs without asking the native side", async () => {
    render(<SecurityPane />);
    fireEvent.click(screen.getByRole("button", { name: "Set a PIN" }));
    await screen.findByRole("dialog", { name: "Quick unlock PIN" });
    const confirm = screen.getByRole("button", { name: "Set PIN" }) as HTMLButtonElement;
    fireEvent.change(screen.getByLabelText("Master password"), { target: { value: "right" } });
    fireEvent.change(screen.getByLabelText("New PIN"), { target: { value: "1234" } });
    expect(confirm.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("PIN again"), { target: { value: "4321" } });
    fireEvent.click(confirm);
    expect((await screen.findByRole("alert")).textContent).toBe("The two PINs don't match.");
    expect(bridge.count("pin_set")).toBe(0);
    fireEvent.change(screen.getByLabelText("PIN again"), { target: { value: "1234" } });
    fireEvent.click(confirm);
    await screen.findByText("PIN set");
    expect(useStore.getState().toasts.map((t) => t.text)).toContain("PIN set for this session");
  });

  it("shows only the first switch while the lock is off, and the callout without a lockbox", () => {
    useStore.setState({ security: status({ enabled: false }) });
    const { unmount } = render(<SecurityPane />);
    expect(screen.queryByLabelText("Lock when idle")).toBeNull();
    expect(switchOf("Require a password to open Vesk").getAttribute("aria-checked")).toBe("false");
    unmount();
    useStore.setState({ security: status({}, { vaultInitialized: false }) });
    render(<SecurityPane />);
    expect(screen.getByText(/there isn't one yet/)).toBeTruthy();
    expect(screen.queryByRole("switch", { name: "Require a password to open Vesk" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Import passwords" }));
    expect(useStore.getState().route).toEqual({ view: "vault", tab: "import" });
  });
});

describe("the lockbox pane", () => {
  it("reads the lockbox again after saving Lock after", async () => {
    useStore.setState({ vault: { initialized: true, unlocked: true, remainingMs: 60_000 } });
    render(<LockboxPane />);
    fireEvent.change(screen.getByLabelText("Lock after"), { target: { value: "0" } });
    await waitFor(() => expect(useStore.getState().vault.remainingMs).toBeNull());
    expect(saved.autoLockMinutes).toBe(0);
  });

  it("keeps Change password off for a short new one and refuses a mismatch", async () => {
    useStore.setState({ vault: { initialized: true, unlocked: true, remainingMs: null } });
    bridge.handlers.vault_change_password = () => ({ initialized: true, unlocked: true, remainingMs: null });
    render(<LockboxPane />);
    fireEvent.click(screen.getByRole("button", { name: "Change…" }));
    const button = screen.getByRole("button", { name: "Change password" }) as HTMLButtonElement;
    fireEvent.change(screen.getByLabelText("Current password"), { target: { value: "old-one" } });
    fireEvent.change(screen.getByLabelText("New password"), { target: { value: "1234567" } });
    fireEvent.change(screen.getByLabelText("New password again"), { target: { value: "1234567" } });
    expect(button.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("New password"), { target: { value: "12345678" } });
    fireEvent.click(button);
    expect((await screen.findByRole("alert")).textContent).toBe("The new passwords don't match.");
    expect(bridge.count("vault_change_password")).toBe(0);
    fireEvent.change(screen.getByLabelText("New password again"), { target: { value: "12345678" } });
    fireEvent.click(button);
    await screen.findByRole("button", { name: "Change…" });
    expect(useStore.getState().toasts.map((t) => t.text)).toContain("Master password changed");
  });
});

describe("the everyday pane", () => {
  it("shows eur as EUR and saves it only when the field is left", async () => {
    render(<EverydayPane />);
    const field = screen.getByLabelText("Currency") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "eur" } });
    expect(field.value).toBe("EUR");
    expect(bridge.count("settings_set")).toBe(0);
    fireEvent.blur(field);
    await waitFor(() => expect(saved.currency).toBe("EUR"));
  });

  it("saves a rate of 0,85 as 0.85 and removes it again with 0 or nothing", async () => {
    render(<EverydayPane />);
    const eur = screen.getByLabelText("EUR per US dollar") as HTMLInputElement;
    fireEvent.change(eur, { target: { value: "0,85" } });
    fireEvent.blur(eur);
    await waitFor(() => expect(saved.fxRates).toEqual({ EUR: 0.85 }));
    expect(eur.value).toBe("0.85");
    fireEvent.change(eur, { target: { value: "0.85" } });
    fireEvent.blur(eur);
    expect(bridge.count("settings_set")).toBe(1);
    screen.getByRole("button", { name: "Built-in rates" });
    fireEvent.change(eur, { target: { value: "0" } });
    fireEvent.keyDown(eur, { key: "Enter" });
    await waitFor(() => expect(saved.fxRates).toEqual({}));
    expect(screen.queryByRole("button", { name: "Built-in rates" })).toBeNull();
    fireEvent.change(eur, { target: { value: "" } });
    fireEvent.blur(eur);
    expect(bridge.count("settings_set")).toBe(2);
  });

  it("shows the Linux notes and the keys", () => {
    render(<EverydayPane />);
    expect(screen.getByText("vesk-desktop")).toBeTruthy();
    expect(screen.getByText(/AppIndicator/)).toBeTruthy();
    expect(screen.getByText("Today, Projects, Notes, Folders, Lockbox, Subscriptions, Claude")).toBeTruthy();
  });
});
