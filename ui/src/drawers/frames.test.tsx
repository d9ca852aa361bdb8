import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { InstructionDocument } from "./InstructionDocument";
import { Drawer, Modal } from "../widgets/Modal";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const SOURCE = "# Guide\n\n## Build\n\nRun make.\n\n## Test\n\nRun the tests.\n";

/** An opener button and, once it is pressed, a drawer or dialog with a few fields. */
function Harness({ kind, onClose }: { kind: "drawer" | "dialog"; onClose?: () => void }) {
  const [open, setOpen] = useState(false);
  const close = () => { onClose?.(); setOpen(false); };
  const body = (
    <>
      <InstructionDocument source={SOURCE} />
      <button type="button">Last</button>
    </>
  );
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>Open</button>
      <button type="button">Behind</button>
      {open && (kind === "drawer"
        ? <Drawer label="File" onClose={close}>{body}</Drawer>
        : <Modal title="Edit" onClose={close} footer={<button type="button">Save</button>}>{body}</Modal>)}
    </>
  );
}

function openIt(kind: "drawer" | "dialog", onClose?: () => void) {
  vi.useFakeTimers();
  render(<Harness kind={kind} onClose={onClose} />);
  const opener = screen.getByRole("button", { name: "Open" });
  opener.focus();
  fireEvent.click(opener);
  act(() => { vi.advanceTimersByTime(50); });
  return { opener, frame: screen.getByRole("dialog") };
}

describe.each(["drawer", "dialog"] as const)("the %s", (kind) => {
  it("lets the find box take Escape first, then closes on the next one", () => {
    const closed = vi.fn();
    const { frame } = openIt(kind, closed);
    const find = screen.getByLabelText("Find in document") as HTMLInputElement;
    expect(document.activeElement).toBe(find);
    fireEvent.change(find, { target: { value: "make" } });
    fireEvent.keyDown(find, { key: "Escape" });
    expect(find.value).toBe("");
    expect(closed).not.toHaveBeenCalled();
    expect(frame.isConnected).toBe(true);
    fireEvent.keyDown(find, { key: "Escape" });
    expect(closed).toHaveBeenCalledOnce();
  });

  it("keeps Tab and Shift Tab inside, and gives focus back to the opener on close", () => {
    const { opener, frame } = openIt(kind);
    const stops = [...frame.querySelectorAll<HTMLElement>("button, input")].filter((el) => el.tabIndex >= 0);
    const first = stops[0];
    const last = stops[stops.length - 1];
    last.focus();
    fireEvent.keyDown(last, { key: "Tab" });
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(first, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(last);
    // Focus that lands on the page behind is brought back in.
    screen.getByRole("button", { name: "Behind" }).focus();
    expect(frame.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });
});

describe("stacked frames", () => {
  it("closes only the newest on Escape, even when focus is on the page", () => {
    vi.useFakeTimers();
    const outer = vi.fn();
    const inner = vi.fn();
    render(
      <>
        <Drawer label="File" onClose={outer}><input aria-label="Text" /></Drawer>
        <Modal title="Leave without saving?" onClose={inner}><button type="button">Keep</button></Modal>
      </>,
    );
    act(() => { vi.advanceTimersByTime(50); });
    fireEvent.keyDown(screen.getByRole("button", { name: "Keep" }), { key: "Escape" });
    fireEvent.keyDown(window, { key: "Escape" });
    expect(inner).toHaveBeenCalledTimes(2);
    expect(outer).not.toHaveBeenCalled();
  });
});
