import { cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetStore, useStore } from "../../../store/store";
import { makeItem } from "../../../test/makeItem";
import { NEWER_VERSION, UNREADABLE } from "./canvasModel";
import { NoteCanvas } from "./NoteCanvas";

beforeEach(resetStore);
afterEach(cleanup);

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
});
