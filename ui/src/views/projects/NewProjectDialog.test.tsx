import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../../test/fakeBridge";
import { makeItem } from "../../test/makeItem";
import { resetStore, useStore } from "../../store/store";
import type { ItemInput } from "../../store/types";
import { NewProjectDialog } from "./NewProjectDialog";

let bridge: FakeBridge;
beforeEach(() => {
  resetStore();
  bridge = installBridge({
    item_create: (args) => {
      const input = args.input as ItemInput;
      return makeItem({ id: "made", kind: input.kind, title: input.title, data: (input.data ?? {}) as Record<string, unknown> });
    },
  });
});
afterEach(() => {
  cleanup();
  removeBridge();
});

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

describe("the new project dialog with a folder handed in", () => {
  it.each([
    ["/home/sam/code/harbour", "harbour"],
    ["/home/sam/code/harbour/", "harbour"],
    ["C:\\Users\\sam\\code\\tide-api", "tide-api"],
  ])("%s fills the folder and the name %s", (folder, name) => {
    render(<NewProjectDialog folder={folder} onClose={() => {}} />);
    expect(field("Folder").value).toBe(folder);
    expect(field("Name").value).toBe(name);
    expect((screen.getByRole("button", { name: "Set up station" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("sets up the handed-in folder as an active project and opens it", async () => {
    const onClose = vi.fn();
    render(<NewProjectDialog folder=" /home/sam/code/harbour " onClose={onClose} />);
    fireEvent.click(screen.getByRole("button", { name: "Set up station" }));
    await vi.waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(bridge.calls.find((c) => c.cmd === "item_create")?.args.input).toEqual({
      kind: "project",
      title: "harbour",
      data: { path: "/home/sam/code/harbour", status: "active" },
    });
    expect(useStore.getState().route).toEqual({ view: "project", id: "made" });
  });

  it("keeps a name the user typed over the folder's", async () => {
    const onClose = vi.fn();
    render(<NewProjectDialog folder="/home/sam/code/harbour" onClose={onClose} />);
    fireEvent.change(field("Name"), { target: { value: "Harbour site" } });
    fireEvent.change(field("Status"), { target: { value: "paused" } });
    fireEvent.click(screen.getByRole("button", { name: "Set up station" }));
    await vi.waitFor(() => expect(onClose).toHaveBeenCalled());
    const input = bridge.calls.find((c) => c.cmd === "item_create")?.args.input as ItemInput;
    expect([input.title, input.data]).toEqual(["Harbour site", { path: "/home/sam/code/harbour", status: "paused" }]);
  });

  it("without a folder starts blank, with Set up station disabled", () => {
    render(<NewProjectDialog onClose={() => {}} />);
    expect([field("Folder").value, field("Name").value]).toEqual(["", ""]);
    expect((screen.getByRole("button", { name: "Set up station" }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("the new project dialog with a typed folder", () => {
  it("hands a folder typed from the home folder on as typed, for the program to expand", async () => {
    const onClose = vi.fn();
    render(<NewProjectDialog onClose={onClose} />);
    fireEvent.change(field("Folder"), { target: { value: "~/code/app" } });
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Set up station" }));
    await vi.waitFor(() => expect(onClose).toHaveBeenCalled());
    expect((bridge.calls.find((c) => c.cmd === "item_create")?.args.input as ItemInput).data).toEqual({ path: "~/code/app", status: "active" });
  });

  it.each(["code/app", "./app", "~sam/app"])("refuses the relative folder %s with a sentence", (folder) => {
    render(<NewProjectDialog onClose={() => {}} />);
    fireEvent.change(field("Folder"), { target: { value: folder } });
    expect(screen.getByRole("alert").textContent).toBe(`${folder} isn't a full path to a folder. Start it with / or ~/.`);
    expect((screen.getByRole("button", { name: "Set up station" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.submit(document.getElementById("new-project-form") as HTMLFormElement);
    expect(bridge.calls.some((c) => c.cmd === "item_create")).toBe(false);
  });
});
