import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../../test/fakeBridge";
import { makeItem } from "../../test/makeItem";
import { resetStore, useStore } from "../../store/store";
import { FoldersView } from "./FoldersView";

const styled = makeItem({
  id: "inv", kind: "folder", title: "Invoices",
  data: { path: "/srv/invoices", look: { icon: { kind: "emoji", value: "🧾" } } },
});
const plain = makeItem({ id: "scr", kind: "folder", title: "Scratch", data: { path: "/srv/scratch" } });

let bridge: FakeBridge;
beforeEach(() => {
  resetStore();
  useStore.setState({ items: [styled, plain], route: { view: "folders" } });
  bridge = installBridge({
    path_info: ({ path }) => ({ exists: true, isDir: true, name: String(path).split("/").pop(), gitBranch: null }),
    item_update: ({ id, patch }) => ({ ...[styled, plain].find((it) => it.id === id)!, ...(patch as object) }),
  });
});
afterEach(() => {
  cleanup();
  removeBridge();
});

const card = (id: string) => document.querySelector<HTMLElement>(`.folder-card[data-id="${id}"]`)!;

describe("the folders page", () => {
  it("draws a card's own icon look, and the folder icon for one without", () => {
    render(<FoldersView />);
    expect(card("inv").querySelector(".ilook")?.textContent).toBe("🧾");
    expect(card("inv").querySelector(".w-kind-icon")).toBeNull();
    expect(card("scr").querySelector(".ilook")).toBeNull();
    expect(card("scr").querySelector(".w-kind-icon")).not.toBeNull();
  });

  it("titles the detail with the name field itself, so the name shows once, and saves it on closing", async () => {
    render(<FoldersView />);
    fireEvent.click(within(card("inv")).getByRole("button", { name: "Invoices" }));
    const dialog = await screen.findByRole("dialog");
    const field = within(dialog).getByRole("textbox", { name: "Folder name" }) as HTMLInputElement;
    expect(field.value).toBe("Invoices");
    expect(field.closest("h2")).not.toBeNull();
    // The field's value is no text of the dialog: no second heading repeats it.
    expect(dialog.textContent).not.toContain("Invoices");
    fireEvent.change(field, { target: { value: "Receipts" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    await vi.waitFor(() => expect(bridge.count("item_update")).toBe(1));
    expect(bridge.calls.find((c) => c.cmd === "item_update")?.args).toMatchObject({ id: "inv", patch: { title: "Receipts" } });
  });
});
