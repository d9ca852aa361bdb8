import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../test/fakeBridge";
import { useStore } from "../store/store";
import type { SecurityStatus } from "../store/types";
import { LockScreen } from "./LockScreen";

const locked = { config: {}, locked: true, vaultInitialized: true, pinSet: true, remainingMs: null, keychainError: null } as unknown as SecurityStatus;

let bridge: FakeBridge;
beforeEach(() => {
  // The status after the PIN is dropped never arrives in these tests: the screen can't wait for it.
  bridge = installBridge({ security_status: () => new Promise(() => {}) });
  useStore.setState({ security: locked });
});
afterEach(() => {
  cleanup();
  removeBridge();
  useStore.setState({ security: null });
});

describe("the lock screen", () => {
  it("drops the PIN link as soon as too many wrong PINs drop the PIN", async () => {
    bridge.fail("app_unlock_pin", "Too many wrong PINs. Use your master password.");
    render(<LockScreen />);
    fireEvent.change(screen.getByPlaceholderText("PIN"), { target: { value: "1111" } });
    await act(async () => {
      fireEvent.submit(screen.getByPlaceholderText("PIN").closest("form")!);
    });
    expect(await screen.findByPlaceholderText("Master password")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toMatch(/master password/);
    expect(screen.queryByText("Use my PIN instead")).toBeNull();
  });

  it("keeps the PIN link after a wrong PIN that leaves tries", async () => {
    bridge.fail("app_unlock_pin", "That PIN isn't right. 4 tries left.");
    render(<LockScreen />);
    fireEvent.change(screen.getByPlaceholderText("PIN"), { target: { value: "1111" } });
    await act(async () => {
      fireEvent.submit(screen.getByPlaceholderText("PIN").closest("form")!);
    });
    expect(await screen.findByText("That PIN isn't right. 4 tries left.")).toBeTruthy();
    expect(screen.getByText("Use the master password instead")).toBeTruthy();
  });
});
