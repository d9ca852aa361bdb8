import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../../test/fakeBridge";
import { makeItem } from "../../test/makeItem";
import { resetStore, useStore } from "../../store/store";
import { clearSiteIcons } from "../../bridge/siteIcons";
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
  clearSiteIcons();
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

  it("draws each login's site icon, or its monogram without one, and links through the shared section", async () => {
    const icon = "data:image/png;base64,iVBORw0KGgo=";
    const site = makeItem({ id: "c", kind: "secret", title: "Shop", data: { url: "https://shop.example.com", hasPassword: true } });
    const note = makeItem({ id: "n", kind: "note", title: "Receipts" });
    useStore.setState({ items: [site, a, note], route: { view: "vault", id: "c" } });
    bridge.handlers.favicon_get = () => icon;
    render(<VaultView />);
    const row = (name: string) => screen.getAllByRole("option").find((o) => o.textContent?.includes(name))!;
    await vi.waitFor(() => expect(row("Shop").querySelector("img")?.getAttribute("src")).toBe(icon));
    expect(row("Alpha").querySelector("img")).toBeNull();
    expect(row("Alpha").textContent).toContain("A");
    const head = screen.getByRole("article", { name: "Shop" }).querySelector("header")!;
    await vi.waitFor(() => expect(head.querySelector("img")?.getAttribute("width")).toBe("56"));

    expect(screen.getByRole("heading", { name: /^Used by/ })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Link something" }));
    const picker = await screen.findByRole("dialog", { name: "Link something" });
    expect(picker.textContent).toContain("Receipts");
  });

  it("opens the editor from the route's tab and drops the tab", async () => {
    useStore.setState({ route: { view: "vault", tab: "new" } });
    render(<VaultView />);
    await screen.findByRole("dialog", { name: "New login" });
    expect(useStore.getState().route).toEqual({ view: "vault", id: undefined });
  });

  it("keeps a login being written when the lockbox locks, draws none of it while locked, and opens it again after", async () => {
    bridge.handlers.password_generate = () => "generated-Pass-1";
    render(<VaultView />);
    fireEvent.click(screen.getAllByRole("button", { name: "New" })[0]);
    const dialog = await screen.findByRole("dialog", { name: "New login" });
    fireEvent.change(dialog.querySelector("input")!, { target: { value: "Harbour draft" } });
    fireEvent.change(dialog.querySelector("#vault-editor-password")!, { target: { value: "s3cret words" } });
    act(() => useStore.getState().setVault({ initialized: true, unlocked: false, remainingMs: null }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.body.textContent).not.toContain("Harbour draft");
    act(() => useStore.getState().setVault(open));
    const again = await screen.findByRole("dialog", { name: "New login" });
    expect((again.querySelector("input") as HTMLInputElement).value).toBe("Harbour draft");
    expect((again.querySelector("#vault-editor-password") as HTMLInputElement).value).toBe("s3cret words");
    // Cancel drops it for good.
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    act(() => useStore.getState().setVault({ initialized: true, unlocked: false, remainingMs: null }));
    act(() => useStore.getState().setVault(open));
    await screen.findAllByRole("option");
    expect(screen.queryByRole("dialog")).toBeNull();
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
