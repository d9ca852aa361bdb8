import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { installBridge, removeBridge } from "../../test/fakeBridge";
import { makeItem } from "../../test/makeItem";
import { StickyWindow } from "./StickyWindow";

const note = makeItem({ id: "s1", kind: "sticky", title: "Standup", pinned: true, data: { color: "mint", onTop: true } });

beforeEach(() => {
  installBridge({ settings_get: () => ({ appearance: {} }), item_get: () => note }, "sticky-s1");
});
afterEach(() => {
  cleanup();
  removeBridge();
  document.documentElement.removeAttribute("style");
  for (const key of Object.keys(document.documentElement.dataset)) delete document.documentElement.dataset[key];
});

describe("the sticky window", () => {
  it("draws floating and pinning with two different glyphs", async () => {
    render(<StickyWindow id="s1" label="sticky-s1" />);
    const float = await screen.findByRole("button", { name: "Stop floating above other windows" });
    const pin = screen.getByRole("button", { name: "Unpin" });
    expect([float.getAttribute("aria-pressed"), pin.getAttribute("aria-pressed")]).toEqual(["true", "true"]);
    const glyph = (el: HTMLElement) => el.querySelector("svg")?.innerHTML;
    expect(glyph(float)).toBeTruthy();
    expect(glyph(float)).not.toBe(glyph(pin));
  });
});
