import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import { useRef, useState } from "react";
import { type FakeBridge, installBridge, removeBridge } from "../test/fakeBridge";
import { makeItem } from "../test/makeItem";
import { resetStore, useStore } from "../store/store";
import { handleAppKey } from "./appKeys";
import { createChordHandler } from "./chordKeys";
import { chordStep } from "./chords";
import { installTextUndo } from "../keys/textUndo";
import { useListKeys } from "./useListKeys";

const s = () => useStore.getState();

function press(combo: string, target: EventTarget = document.body): KeyboardEvent {
  const parts = combo.split("+");
  const key = parts.pop()!;
  const e = new KeyboardEvent("keydown", {
    key,
    code: /^\d$/.test(key) ? `Digit${key}` : undefined,
    ctrlKey: parts.includes("Ctrl"),
    shiftKey: parts.includes("Shift"),
    altKey: parts.includes("Alt"),
    bubbles: true,
    cancelable: true,
  });
  target.dispatchEvent(e);
  return e;
}

let bridge: FakeBridge;
let offKeys: (() => void)[] = [];
let clock = 0;
beforeEach(() => {
  resetStore();
  bridge = installBridge();
  clock = 10_000;
  const chords = createChordHandler(() => clock);
  const app = (e: KeyboardEvent) => void handleAppKey(e);
  window.addEventListener("keydown", app);
  window.addEventListener("keydown", chords);
  offKeys = [() => window.removeEventListener("keydown", app), () => window.removeEventListener("keydown", chords)];
});
afterEach(() => {
  offKeys.forEach((off) => off());
  cleanup();
  removeBridge();
  document.body.innerHTML = "";
});

describe("chordStep", () => {
  it.each<[string, { key: string; at: number } | null, string, number, { key: string; at: number } | null, string | null]>([
    ["g starts a chord", null, "g", 100, { key: "g", at: 100 }, null],
    ["another key starts nothing", null, "t", 100, null, null],
    ["g then t within 800 ms", { key: "g", at: 100 }, "t", 900, null, "gt"],
    ["g then t 801 ms later", { key: "g", at: 100 }, "t", 901, null, null],
    ["a late g starts a new chord", { key: "g", at: 100 }, "g", 1000, { key: "g", at: 1000 }, null],
    ["g then g", { key: "g", at: 100 }, "g", 200, null, "gg"],
    ["g then an unknown key still pairs", { key: "g", at: 100 }, "z", 200, null, "gz"],
  ])("%s", (_name, pending, key, now, nextPending, chord) => {
    expect(chordStep(pending, key, now)).toEqual({ pending: nextPending, chord });
  });
});

describe("chords", () => {
  it("goes to a view for g t, and not when t comes 900 ms later", () => {
    press("g");
    clock += 300;
    press("t");
    expect(s().route.view).toBe("today");
    press("g");
    clock += 300;
    press("l");
    expect(s().route.view).toBe("vault");
    press("g");
    clock += 900;
    press("n");
    expect(s().route.view).toBe("vault");
  });

  it("never starts a chord from a text field", () => {
    const input = document.body.appendChild(document.createElement("input"));
    input.focus();
    press("g", input);
    press("p", input);
    expect(s().route.view).toBe("today");
  });

  it("sends the first-row event for g g and opens the help for ?", () => {
    const seen = vi.fn();
    window.addEventListener("vesk:chord", (e) => seen((e as CustomEvent).detail));
    press("g");
    press("g");
    expect(seen).toHaveBeenCalledWith("gg");
    press("?");
    expect(s().helpOpen).toBe(true);
  });
});

describe("application keys", () => {
  it("makes a new note with Ctrl+N even from a text field, and closes the palette", async () => {
    const note = makeItem({ id: "n1" });
    bridge.handlers.item_create = () => note;
    useStore.setState({ palette: true });
    const input = document.body.appendChild(document.createElement("textarea"));
    input.focus();
    const e = press("Ctrl+n", input);
    expect(e.defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(s().route).toEqual({ view: "notes", id: "n1", tab: "fresh" }));
    expect(s().palette).toBe(false);
    expect(bridge.calls[0]).toEqual({ cmd: "item_create", args: { input: { kind: "note", title: "" } } });
  });

  it.each<[string, string, () => unknown]>([
    ["Ctrl+k", "toggles the palette", () => s().palette],
    ["Ctrl+,", "goes to settings", () => s().route.view],
    ["Ctrl+3", "goes to notes", () => s().route.view],
    ["Ctrl+7", "goes to agents", () => s().route.view],
  ])("%s %s", (combo, _what, read) => {
    press(combo);
    expect(read()).toEqual({ "Ctrl+k": true, "Ctrl+,": "settings", "Ctrl+3": "notes", "Ctrl+7": "agents" }[combo]);
  });

  it("does not take Ctrl+Shift+K for the palette", () => {
    press("Ctrl+Shift+k");
    expect(s().palette).toBe(false);
  });

  it("goes back with Alt+Left", () => {
    s().go({ view: "bin" });
    press("Alt+ArrowLeft");
    expect(s().route.view).toBe("today");
  });

  it("turns custom CSS off with Undo, and does nothing when it is blank", () => {
    press("Ctrl+Shift+0");
    expect(s().toasts).toEqual([]);
    s().setAppearance({ customCss: "body { color: red }" });
    press("Ctrl+Shift+0");
    expect(s().settings.appearance.customCss).toBe("");
    const toast = s().toasts[0];
    expect([toast.text, toast.action?.label]).toEqual(["Custom CSS is off.", "Undo"]);
    toast.action!.run();
    expect(s().settings.appearance.customCss).toBe("body { color: red }");
  });

  it("locks the lockbox with Ctrl+Shift+L", async () => {
    bridge.handlers.vault_lock = () => ({ initialized: true, unlocked: false, remainingMs: null });
    bridge.handlers.items_list = () => [];
    useStore.setState({ vault: { initialized: true, unlocked: true, remainingMs: 1000 } });
    press("Ctrl+Shift+L");
    await vi.waitFor(() => expect(s().vault.unlocked).toBe(false));
  });
});

describe("keys on other keyboard layouts", () => {
  const send = (key: string, code: string, mods: Partial<Record<"ctrlKey" | "shiftKey", boolean>> = {}, target: EventTarget = document.body) => {
    const e = new KeyboardEvent("keydown", { key, code, bubbles: true, cancelable: true, ...mods });
    target.dispatchEvent(e);
    return e;
  };
  // What each layout sends for the keys labelled K, 3 and Z (with Ctrl, as WebKitGTK reports them).
  const LAYOUTS: [string, { k: [string, string]; three: [string, string]; z: [string, string] }][] = [
    ["Cyrillic (ru)", { k: ["л", "KeyK"], three: ["3", "Digit3"], z: ["я", "KeyZ"] }],
    ["AZERTY (fr)", { k: ["k", "KeyK"], three: ["\"", "Digit3"], z: ["z", "KeyW"] }],
  ];

  it.each(LAYOUTS)("on %s, Ctrl K opens the palette, Ctrl 3 opens Notes and Ctrl Z undoes", (_name, keys) => {
    const offUndo = installTextUndo(window);
    try {
      expect(send(...keys.k, { ctrlKey: true }).defaultPrevented).toBe(true);
      expect(s().palette).toBe(true);
      s().setPalette(false);
      expect(send(...keys.three, { ctrlKey: true }).defaultPrevented).toBe(true);
      expect(s().route.view).toBe("notes");

      const field = document.body.appendChild(document.createElement("input"));
      field.focus();
      field.value = "typed";
      field.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertText", data: "typed" }));
      send(...keys.z, { ctrlKey: true }, field);
      expect(field.value).toBe("");
    } finally {
      offUndo();
    }
  });

  it("goes by chords typed on a Cyrillic layout, and AZERTY's A is no Q", () => {
    send("п", "KeyG");
    send("т", "KeyN");
    expect(s().route.view).toBe("notes");
    // Ctrl + the key labelled A on AZERTY (where US has Q) is no key of ours; Ctrl Shift 3 neither.
    expect(send("a", "KeyQ", { ctrlKey: true }).defaultPrevented).toBe(false);
    expect(send("3", "Digit3", { ctrlKey: true, shiftKey: true }).defaultPrevented).toBe(false);
  });
});

function List({ count }: { count: number }) {
  const [index, setIndex] = useState(-1);
  const ref = useRef<HTMLUListElement>(null);
  const opened = useRef<number[]>([]);
  const { armed } = useListKeys({ count, index, setIndex, onOpen: (i) => opened.current.push(i), containerRef: ref });
  return (
    <ul ref={ref} data-index={index} data-armed={armed} data-opened={opened.current.join(",")}>
      {Array.from({ length: count }, (_, i) => (
        <li key={i} className={armed && i === index ? "kb-focus" : ""}>row {i}</li>
      ))}
    </ul>
  );
}

describe("list keys", () => {
  const list = () => document.querySelector("ul")!;

  it("selects row 0 on k with no current row, then moves and stops at the ends", () => {
    render(<List count={3} />);
    act(() => void press("k"));
    expect(list().dataset.index).toBe("0");
    expect(list().dataset.armed).toBe("true");
    act(() => void press("j"));
    act(() => void press("j"));
    act(() => void press("j"));
    expect(list().dataset.index).toBe("2");
    expect(document.querySelector(".kb-focus")?.textContent).toBe("row 2");
    act(() => void press("G"));
    act(() => void press("k"));
    expect(list().dataset.index).toBe("1");
  });

  it("ignores j and k while the palette is open", () => {
    render(<List count={3} />);
    act(() => useStore.setState({ palette: true }));
    act(() => void press("j"));
    expect(list().dataset.index).toBe("-1");
  });

  it("leaves Enter to a focused button outside the list, and opens the row from inside it", () => {
    render(<><button type="button">Import</button><List count={2} /></>);
    act(() => void press("j"));
    const button = document.querySelector("button")!;
    button.focus();
    const enter = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true });
    act(() => void button.dispatchEvent(enter));
    expect(enter.defaultPrevented).toBe(false);
    button.blur();
    act(() => void press("Enter"));
    act(() => void press("j"));
    expect(list().dataset.opened).toBe("0");
  });

  it("selects the first row on g g and disarms on a pointer press", () => {
    render(<List count={2} />);
    act(() => {
      press("g");
      press("g");
    });
    expect(list().dataset.index).toBe("0");
    act(() => void window.dispatchEvent(new Event("pointerdown")));
    expect(list().dataset.armed).toBe("false");
  });
});
