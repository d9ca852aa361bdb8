import { describe, expect, it } from "vitest";
import { defaultSettings } from "../../wire/settings";
import { changeOnLeave, shownValue, withoutEdit } from "./settingEdits";

const stored = { editorPath: "", codexCommand: "codex", codexArgs: "", claudeCommand: "claude", claudeArgs: "--model opus" };

describe("the settings edit rule on the launching fields", () => {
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
    expect(changeOnLeave(edits, stored, "claudeArgs")).toEqual(saved);
  });

  it("forgets one field's text and keeps the others", () => {
    expect(withoutEdit({ claudeArgs: "a", codexArgs: "b" }, "claudeArgs")).toEqual({ codexArgs: "b" });
  });
});

describe("the settings edit rule on the everyday fields", () => {
  const stored = { ...defaultSettings(), currency: "USD" };
  it("shows the edit over the stored value and saves only a changed key", () => {
    expect(shownValue({}, stored, "currency")).toBe("USD");
    expect(shownValue({ currency: "EU" }, stored, "currency")).toBe("EU");
    expect(changeOnLeave({ currency: "EUR" }, stored, "currency")).toEqual({ currency: "EUR" });
    expect(changeOnLeave({ currency: "USD" }, stored, "currency")).toBeNull();
    expect(changeOnLeave({}, stored, "currency")).toBeNull();
    expect(changeOnLeave({ currency: "EUR", shortcut: "Ctrl+J" }, stored, "shortcut")).toEqual({ shortcut: "Ctrl+J" });
  });
});

