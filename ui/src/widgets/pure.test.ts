import { describe, expect, it } from "vitest";
import { makeItem } from "../test/makeItem";
import { terminalChoices } from "./terminalChoices";
import { resumeCommandText } from "./launch";
import { projectTitleOf } from "./projectTitle";
import { displayTitle, itemSubLine } from "./items";

const labels = (c: { value: string; label: string }[]) => c.map((x) => `${x.value}=${x.label}`);

describe("terminalChoices", () => {
  it("offers the Windows list, and a WezTerm setting there as not found", () => {
    const got = terminalChoices("windows", { terminals: [] }, "wezterm");
    expect(labels(got)).toEqual([
      "auto=Automatic", "wt=Windows Terminal", "cmd=Command Prompt", "powershell=Windows PowerShell",
      "pwsh=PowerShell 7", "wezterm=WezTerm (not found)",
    ]);
  });
  it.each<[string, string[], string, string[]]>([
    ["Linux narrowed to what was found", ["xterm", "kitty", "weird"], "auto", ["auto=Automatic", "kitty=kitty", "xterm=xterm"]],
    ["Linux with nothing detected lists all 13", [], "auto", ["auto=Automatic"]],
    ["a Windows value on Linux keeps its label", ["xterm"], "pwsh", ["auto=Automatic", "xterm=xterm", "pwsh=PowerShell 7 (not found)"]],
    ["an unknown value shows itself", ["xterm"], "st", ["auto=Automatic", "xterm=xterm", "st=st (not found)"]],
  ])("%s", (_name, found, current, start) => {
    const got = labels(terminalChoices("linux", { terminals: found }, current));
    if (found.length === 0) expect(got).toHaveLength(14);
    else expect(got).toEqual(start);
    expect(got[0]).toBe(start[0]);
  });
  it("offers one Terminal on the Mac and adds nothing", () => {
    expect(labels(terminalChoices("macos", null, "wezterm"))).toEqual(["auto=Terminal"]);
  });
});

describe("resumeCommandText", () => {
  it.each<[string, "claude" | "codex", string | null]>([
    ["0b1c-22", "claude", "claude --resume 0b1c-22"],
    ["0b1c-22", "codex", "codex resume 0b1c-22"],
    ["-rf", "claude", "claude --resume -rf"],
    ["a".repeat(64), "claude", `claude --resume ${"a".repeat(64)}`],
    ["a".repeat(65), "claude", null],
    ["", "claude", null],
    ["ab; rm -rf ~", "claude", null],
    ["ábc", "codex", null],
  ])("%j on %s", (id, provider, text) => {
    expect(resumeCommandText({ id, provider })).toBe(text);
  });
});

describe("projectTitleOf", () => {
  const items = [
    makeItem({ kind: "folder", title: "A folder", data: { path: "C:\\Code\\Vesk" } }),
    makeItem({ kind: "project", title: "Vesk app", data: { path: "C:\\Code\\Vesk" } }),
    makeItem({ kind: "project", title: "  ", data: { path: "/home/sam/blank" } }),
  ];
  it.each<[string | null, string]>([
    ["c:/code/vesk/", "Vesk app"],
    ["C:\\CODE\\VESK\\", "Vesk app"],
    ["/home/sam/blank", "blank"],
    ["/home/sam/other/", "other"],
    ["", "unknown"],
    [null, "unknown"],
  ])("%j", (folder, title) => {
    expect(projectTitleOf(items, folder)).toBe(title);
  });
});

describe("item names", () => {
  it.each<[string, Parameters<typeof makeItem>[0], string, string]>([
    ["a titled note", { title: "Plan", updatedAt: Date.now() - 1000 }, "Plan", "Edited just now"],
    ["an untitled folder", { kind: "folder", title: " ", data: { path: "/home/sam/code/" } }, "code", "/home/sam/code/"],
    ["a project without a folder", { kind: "project", title: "" }, "Untitled", "No folder linked"],
    ["a locked secret", { kind: "secret", title: "Bank", locked: true, data: { username: "sam" } }, "Bank", "Locked"],
    ["an open secret", { kind: "secret", title: "Bank", data: { username: "sam", url: "bank.example" } }, "Bank", "sam · bank.example"],
    ["a bare secret", { kind: "secret", title: "Key" }, "Key", "Lockbox"],
    ["a subscription", { kind: "subscription", title: "Music", data: { amount: 9.5 } }, "Music", "$9.50 monthly"],
    ["a yearly subscription in euros", { kind: "subscription", title: "Cloud", data: { amount: 10, currency: "EUR", cycle: "yearly" } }, "Cloud", "€10 yearly"],
    ["a subscription without an amount", { kind: "subscription", title: "Gym" }, "Gym", "Subscription"],
  ])("%s", (_name, over, title, sub) => {
    const it = makeItem(over);
    expect(displayTitle(it)).toBe(title);
    expect(itemSubLine(it)).toBe(sub);
  });
});
