import { describe, expect, it } from "vitest";
import { blurSave, opensIn, shownValue, terminalHint, withoutEdit } from "./launchingLogic";

const stored = { editorPath: "", codexCommand: "codex", codexArgs: "", claudeCommand: "claude", claudeArgs: "--model opus" };
const choices = [{ value: "auto", label: "Automatic" }, { value: "gnome-terminal", label: "GNOME Terminal" }, { value: "kitty", label: "kitty" }];

describe("the settings edit rule", () => {
  it("shows the typed text over the stored one", () => {
    expect(shownValue({}, stored, "claudeArgs")).toBe("--model opus");
    expect(shownValue({ claudeArgs: "" }, stored, "claudeArgs")).toBe("");
  });

  it.each([
    ["nothing typed", {}, null],
    ["typed back to the stored text", { claudeArgs: "--model opus" }, null],
    ["changed", { claudeArgs: "--verbose" }, { claudeArgs: "--verbose" }],
    ["emptied", { claudeArgs: "" }, { claudeArgs: "" }],
    ["another field changed", { codexArgs: "-q" }, null],
  ])("on leaving a field: %s", (_name, edits, saved) => {
    expect(blurSave(edits, stored, "claudeArgs")).toEqual(saved);
  });

  it("forgets one field's text and keeps the others", () => {
    expect(withoutEdit({ claudeArgs: "a", codexArgs: "b" }, "claudeArgs")).toEqual({ codexArgs: "b" });
  });
});

describe("the terminal hint", () => {
  it.each([
    ["a chosen terminal", "kitty", null, null, "Opens in kitty."],
    ["auto, looked for under auto", "auto", { terminal: "gnome-terminal" }, "auto", "Opens in GNOME Terminal."],
    ["auto, found outside the list", "auto", { terminal: "x-terminal-emulator" }, "auto", "Opens in x-terminal-emulator."],
    ["auto, looked for under another choice", "auto", { terminal: "kitty" }, "kitty", null],
    ["auto, nothing found", "auto", { terminal: "auto" }, "auto", null],
    ["auto, not looked for yet", "auto", null, null, null],
  ])("%s", (_name, current, tools, under, hint) => {
    expect(terminalHint("linux", opensIn(current, choices, tools, under))).toBe(hint);
  });

  it("names what Automatic opens on Windows", () => {
    expect(terminalHint("windows", "Windows Terminal")).toBe("Automatic opens Windows Terminal");
  });
});
