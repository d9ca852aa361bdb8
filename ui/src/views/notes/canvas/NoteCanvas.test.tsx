import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetStore, useStore } from "../../../store/store";
import { installBridge, removeBridge } from "../../../test/fakeBridge";
import { makeItem } from "../../../test/makeItem";
import { NEWER_VERSION, UNREADABLE } from "./canvasModel";
import { NoteCanvas } from "./NoteCanvas";

beforeEach(() => {
  resetStore();
  installBridge({ item_update: (args) => ({ ...makeItem(), id: args.id, updatedAt: 5 }) });
});
afterEach(() => {
  cleanup();
  removeBridge();
});

describe("NoteCanvas", () => {
  it.each([
    [{ version: 2, nodes: [] }, NEWER_VERSION],
    [[1, 2], UNREADABLE],
  ])("shows an alert instead of a canvas it can't read (%j)", (canvas, message) => {
    const note = makeItem({ data: { canvas } });
    useStore.setState({ items: [note] });
    const view = render(<NoteCanvas note={note} />);
    expect(view.getByRole("alert").textContent).toBe(message);
    expect(view.container.querySelector(".canvas-view")).toBeNull();
  });

  it("shows the empty board with its invitation", () => {
    const note = makeItem();
    useStore.setState({ items: [note] });
    const view = render(<NoteCanvas note={note} />);
    expect(view.getByText("Give your idea some room.")).toBeTruthy();
    expect(view.getByRole("button", { name: "Fit" })).toHaveProperty("disabled", true);
    expect(view.getByRole("button", { name: "Undo canvas change" })).toHaveProperty("disabled", true);
  });

  it.each(["Steps", "Plan"])("a new %s card selects its default title, so typing replaces it", (kind) => {
    const note = makeItem();
    useStore.setState({ items: [note] });
    const view = render(<NoteCanvas note={note} />);
    fireEvent.click(view.getByRole("button", { name: new RegExp(`^${kind}$`) }));
    const input = view.getByRole("textbox", { name: "Card title" }) as HTMLInputElement;
    expect(document.activeElement).toBe(input);
    expect([input.value, input.selectionStart, input.selectionEnd]).toEqual([kind, 0, kind.length]);
  });
});
