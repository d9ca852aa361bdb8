import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../test/fakeBridge";
import { makeItem } from "../test/makeItem";
import { resetStore, useStore } from "../store/store";
import type { Item } from "../store/types";
import { LookEditor, typedEmoji } from "./LookEditor";
import { loadGlyphs } from "../itemlook/iconSet";

// The sheets a title face asked the font table for.
const sheets = vi.hoisted(() => new Set<string>());
vi.mock("../look/fonts", async (original) => {
  const real = await original<typeof import("../look/fonts")>();
  return { ...real, loadFont: (font: { id: string }) => { sheets.add(font.id); return Promise.resolve(); } };
});

let bridge: FakeBridge;
let item: Item;
beforeEach(async () => {
  resetStore();
  await loadGlyphs();
  bridge = installBridge({ item_update: (args) => ({ ...item, ...(args.patch as object), updatedAt: 5 }) });
});
afterEach(() => {
  cleanup();
  removeBridge();
});

function open(look: unknown) {
  item = makeItem({ kind: "project", title: "Vesk", data: { path: "/v", look } });
  useStore.setState({ items: [item] });
  render(<LookEditor item={item} title="Vesk" onClose={() => {}} />);
}
const saved = () => (bridge.calls.at(-1)?.args.patch as { data: { look: unknown; path: string } }).data;

describe("the look editor", () => {
  it.each<[string, string, string]>([["invert", "Rocket", "invert"], ["mono", "Rocket", "none"]])(
    "choosing a set icon after %s keeps the effect only for invert",
    async (effect, id, kept) => {
      open({ icon: { kind: "icon", value: "Code", effect, bg: "herb" } });
      await act(async () => fireEvent.click(screen.getByRole("button", { name: id })));
      expect(saved()).toEqual({ path: "/v", look: { icon: { kind: "icon", value: id, effect: kept, bg: "herb" } } });
    },
  );

  it.each<[string, unknown, string]>([
    ["an emoji keeps its effect", { kind: "emoji", value: "🍳", effect: "dither", bg: "none" }, "dither"],
    ["an image drops its effect", { kind: "image", value: "data:image/png;base64,AA", effect: "sepia", bg: "none" }, "none"],
  ])("picking from the emoji grid: %s", async (_name, icon, effect) => {
    open({ icon });
    fireEvent.click(screen.getByRole("button", { name: "Emoji" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "🚀" })));
    expect((saved().look as { icon: { effect: string } }).icon.effect).toBe(effect);
  });

  it("uses the first two characters of a typed emoji", async () => {
    open({});
    fireEvent.click(screen.getByRole("button", { name: "Emoji" }));
    fireEvent.change(screen.getByPlaceholderText("Or type any emoji"), { target: { value: " 🍕🌮🍣 " } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Use it" })));
    expect(saved().look).toEqual({ icon: { kind: "emoji", value: "🍕🌮", effect: "none", bg: "none" } });
    expect(typedEmoji("👨‍👩‍👧")).toBe("👨\u200d");
  });

  it("merges a title setting and goes back to plain", async () => {
    open({ title: { color: "accent", animation: "none" } });
    await act(async () => fireEvent.click(screen.getByRole("switch", { name: "Bold" })));
    expect(saved().look).toEqual({ title: { color: "accent", animation: "none", weight: "bold" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Back to plain" })));
    expect(saved()).toEqual({ path: "/v", look: {} });
  });
});

describe("title faces load through the font table", () => {
  const sheet = (id: string) => sheets.has(id);
  beforeEach(() => sheets.clear());

  it("links the chosen face's sheet for the preview, and a face button's when pointed at or focused", () => {
    open({ title: { font: "playfair" } });
    expect(sheet("playfair")).toBe(true);
    expect(sheet("fraunces") || sheet("newsreader")).toBe(false);
    fireEvent.pointerEnter(screen.getByRole("button", { name: "Fraunces" }));
    fireEvent.focus(screen.getByRole("button", { name: "Newsreader" }));
    expect(sheet("fraunces") && sheet("newsreader")).toBe(true);
  });

  it("links the face of an item's title wherever it is drawn", async () => {
    const { ItemTitle } = await import("../itemlook/IconLook");
    const styled = makeItem({ title: "Bright", data: { look: { title: { font: "sora" } } } });
    render(<ItemTitle item={styled} text="Bright" />);
    expect(sheet("sora")).toBe(true);
  });
});
