import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../../test/fakeBridge";
import { makeItem } from "../../test/makeItem";
import { resetStore, useStore } from "../../store/store";
import { VaultView } from "./VaultView";

const open = { initialized: true, unlocked: true, remainingMs: 60_000 };
const a = makeItem({ id: "a", kind: "secret", title: "Alpha", data: { username: "al", hasPassword: true } });
const b = makeItem({ id: "b", kind: "secret", title: "Beta", data: { username: "be", hasPassword: true } });

let bridge: FakeBridge;
beforeEach(() => {
  resetStore();
  useStore.setState({ items: [b, a], vault: open, route: { view: "vault" } });
  bridge = installBridge({
    vault_status: () => open,
    vault_health: () => [{ id: "b", score: 1, reused: 0, ageDays: 3, hasTotp: false }],
    vault_copy: () => 0,
    vault_unlock: () => { throw "That isn't the master password."; },
    items_list: () => [a, b],
  });
});
afterEach(() => {
  cleanup();
  removeBridge();
});

describe("the lockbox view", () => {
  it("selects the first login, narrows by the Weak chip and copies with c", async () => {
    render(<VaultView />);
    await screen.findByRole("button", { name: "Weak 1" });
    expect(screen.getByRole("heading", { name: "Alpha" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Weak 1" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([expect.stringContaining("Beta")]);
    act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "c" }));
    });
    await vi.waitFor(() => expect(useStore.getState().toasts.map((t) => t.text)).toEqual(["Password copied"]));
  });

  it("opens the editor from the route's tab and drops the tab", async () => {
    useStore.setState({ route: { view: "vault", tab: "new" } });
    render(<VaultView />);
    await screen.findByRole("dialog", { name: "New login" });
    expect(useStore.getState().route).toEqual({ view: "vault", id: undefined });
  });

  it("empties the field and shows the sentence when unlocking fails", async () => {
    useStore.setState({ vault: { initialized: true, unlocked: false, remainingMs: null } });
    render(<VaultView />);
    const field = screen.getByLabelText("Master password") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "wrong" } });
    fireEvent.click(screen.getByRole("button", { name: "Open lockbox" }));
    expect((await screen.findByRole("alert")).textContent).toBe("That isn't the master password.");
    expect(field.value).toBe("");
    expect(bridge.count("vault_unlock")).toBe(1);
  });
});
