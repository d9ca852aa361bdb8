import { describe, expect, it } from "vitest";
import { opensIn, terminalHint } from "./launchingLogic";

const choices = [{ value: "auto", label: "Automatic" }, { value: "gnome-terminal", label: "GNOME Terminal" }, { value: "kitty", label: "kitty" }];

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
