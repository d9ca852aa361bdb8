import { describe, expect, it } from "vitest";
import { paneOfTab, paneToShow, tabAfterKey } from "./paneTabs";
import { PANES } from "./panes";
import { findSettings, foundText, MAX_RESULTS, SETTINGS_INDEX } from "./settingsIndex";
import { capabilities, engineOf } from "./aboutLogic";
import { fileManagerName } from "./panes/DataPane";

const labels = (q: string) => findSettings(q).map((r) => r.label);

describe("route tabs", () => {
  it.each([
    ["restore", "backup"], ["backups", "backup"], ["vault", "lockbox"], ["password", "lockbox"],
    ["theme", "appearance"], ["Fonts", "appearance"], ["titlebar", "glass"], ["widgets", "home"],
    ["sidebar", "layout"], ["claude", "launching"], ["privacy", "security"], ["tray", "everyday"],
    ["version", "about"], ["setup", "advanced"], ["DATA", "data"], ["glass", "glass"],
  ])("%s names %s", (tab, pane) => expect(paneOfTab(tab)).toBe(pane));

  it.each([[undefined], [""], ["nonsense"], ["constructor"], ["toString"]])("%s names no pane", (tab) => {
    expect(paneOfTab(tab)).toBeNull();
  });

  it("a tab that names no pane shows the pane shown last", () => {
    expect(paneToShow("nonsense", "security")).toBe("security");
    expect(paneToShow(undefined, "data")).toBe("data");
    expect(paneToShow("restore", "data")).toBe("backup");
  });

  it.each([
    ["ArrowRight", 0, 1], ["ArrowRight", 11, 0], ["ArrowLeft", 0, 11], ["ArrowLeft", 5, 4],
    ["Home", 7, 0], ["End", 2, 11], ["ArrowDown", 3, null], ["a", 3, null],
  ])("%s from tab %i goes to %s", (key, at, to) => expect(tabAfterKey(key as string, at as number, 12)).toBe(to));
});

describe("the settings index", () => {
  it("holds 47 rows, each in a known pane", () => {
    expect(SETTINGS_INDEX).toHaveLength(47);
    const ids = new Set(PANES.map((p) => p.id));
    for (const row of SETTINGS_INDEX) expect(ids.has(row.pane)).toBe(true);
  });

  it("\"dark\" puts Light or dark first", () => {
    expect(labels("dark")[0]).toBe("Light or dark");
    expect(labels("DARK mode")).toEqual(["Light or dark"]);
  });

  it("orders by where the first word falls in the label, index order within each, cut to 8", () => {
    expect(labels("back")).toEqual([
      "Background", "Back up", // the label starts with it
      "Export a backup", "Restore from a backup", // the label holds it
      "Glass panels", "Rendering", "Window material", "Title bar", // only its words or pane title do
    ]);
  });

  it("\"backup folder\" needs both words somewhere in the label, words or pane title", () => {
    expect(labels("backup folder")).toEqual(["Keep a copy"]);
    expect(labels("  Backup   FOLDER ")).toEqual(["Keep a copy"]);
  });

  it("the pane title counts as searched text", () => {
    expect(labels("lockbox clipboard")).toEqual(["Clear copied passwords"]);
  });

  it("gives at most 8 results, and none for an empty query", () => {
    expect(findSettings("a").length).toBe(MAX_RESULTS);
    expect(findSettings("")).toEqual([]);
    expect(findSettings("   ")).toEqual([]);
    expect(findSettings("zzzz")).toEqual([]);
  });

  it.each([[0, "No settings found"], [1, "1 setting found"], [8, "8 settings found"]])("%i reads %s", (n, text) => {
    expect(foundText(n)).toBe(text);
  });
});

describe("the about pane's readings", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.2210.91", false, "WebView2 (Edge 120.0.2210.91)"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.6778.33 Safari/537.36", true, "Chromium 131.0.6778.33"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15", true, "WebKitGTK"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15", false, "WebKit"],
    ["Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0", true, "Unknown"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/156.0.0.0 Safari/537.36", true, "Chromium 156.0.0.0"],
    ["", false, "Unknown"],
  ])("%s reads as %s", (ua, linux, engine) => expect(engineOf(ua as string, linux as boolean)).toBe(engine));

  it("each check says what works, and a prefixed backdrop filter counts", () => {
    const none = capabilities({ supports: () => false, webgl: () => false });
    expect(none.map((c) => [c.name, c.works])).toEqual([["Glass blur", false], ["Aurora", false], ["Adaptive layouts", false]]);
    expect(none[1]!.sentence).toBe("No WebGL here, so the aurora background shows as a mesh instead.");
    const prefixed = capabilities({ supports: (p) => p === "-webkit-backdrop-filter", webgl: () => true });
    expect(prefixed.map((c) => c.works)).toEqual([true, true, false]);
    expect(prefixed[0]!.sentence).toBe("Glass and acrylic panels blur what's behind them.");
  });

  it.each([["windows", "Explorer"], ["macos", "Finder"], ["linux", "Files"]])("%s shows in %s", (p, name) => {
    expect(fileManagerName(p)).toBe(name);
  });
});
