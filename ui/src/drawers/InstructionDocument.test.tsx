import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import { InstructionDocument } from "./InstructionDocument";

// A window whose width the test sets; the page follows its media query live.
function windowOf(narrow: boolean) {
  const listeners = new Set<() => void>();
  const state = { narrow };
  window.matchMedia = ((query: string) => ({
    get matches() { return query === "(max-width: 900px)" ? state.narrow : false; },
    media: query,
    addEventListener: (_: string, cb: () => void) => listeners.add(cb),
    removeEventListener: (_: string, cb: () => void) => listeners.delete(cb),
  })) as unknown as typeof window.matchMedia;
  return (next: boolean) => act(() => {
    state.narrow = next;
    listeners.forEach((cb) => cb());
  });
}

afterEach(() => {
  cleanup();
  delete (window as { matchMedia?: unknown }).matchMedia;
});

const SOURCE = "# Build\nmake build\n\n# Test\nmake test\n";
const fold = () => document.querySelector<HTMLDetailsElement>(".doc-contents-fold")!;

describe("the instruction document's contents", () => {
  it("are folded under Contents in a narrow window and open beside the document in a wide one", () => {
    const resize = windowOf(true);
    render(<InstructionDocument source={SOURCE} name="CLAUDE.md" />);
    expect(fold().open).toBe(false);
    expect(fold().querySelector("summary")?.textContent).toBe("Contents");
    resize(false);
    expect(fold().open).toBe(true);
    resize(true);
    expect(fold().open).toBe(false);
  });

  it("stand open from the start in a wide window", () => {
    windowOf(false);
    render(<InstructionDocument source={SOURCE} />);
    expect(fold().open).toBe(true);
  });
});
