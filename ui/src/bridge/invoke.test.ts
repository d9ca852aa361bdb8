import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installBridge, removeBridge } from "../test/fakeBridge";
import { errorText } from "./errorText";
import { invokeCommand, setLockedOutHook } from "./invoke";
import { agentFilesMemo, agentFilesMemoSize, clearAgentFilesMemo } from "./agentFilesMemo";

describe("errorText", () => {
  it.each<[string, unknown, string]>([
    ["a sentence stays itself", "That item no longer exists.", "That item no longer exists."],
    ["an empty string stays empty", "", ""],
    ["an error gives its message", new Error("Database error: disk full"), "Database error: disk full"],
    ["a type error gives its message", new TypeError("x is not a function"), "x is not a function"],
    ["null", null, "Something went wrong."],
    ["undefined", undefined, "Something went wrong."],
    ["a number", 42, "Something went wrong."],
    ["a plain object", { message: "not an error" }, "Something went wrong."],
  ])("%s", (_name, error, text) => {
    expect(errorText(error)).toBe(text);
  });
});

describe("a call that meets the app lock", () => {
  beforeEach(() => clearAgentFilesMemo());
  afterEach(() => {
    setLockedOutHook(null);
    removeBridge();
  });

  it.each<[string, unknown, boolean]>([
    ["the plain sentence", "Vesk is locked.", true],
    ["an error holding the sentence", new Error("Vesk is locked."), true],
    ["the lockbox sentence", "The lockbox is locked.", false],
    ["a longer sentence", "Vesk is locked. Try again.", false],
  ])("%s runs the locked-out hook: %s", async (_name, thrown, runs) => {
    installBridge({ items_list: () => { throw thrown; } });
    let ran = 0;
    setLockedOutHook(() => { ran += 1; });
    await expect(invokeCommand("items_list")).rejects.toBe(thrown);
    expect(ran).toBe(runs ? 1 : 0);
  });
});

describe("agent files memo", () => {
  beforeEach(() => clearAgentFilesMemo());
  const list = async () => ({ files: [], roots: [], warnings: [] });

  it("shares one call for folders in another order or repeated", async () => {
    let calls = 0;
    const fetch = () => { calls += 1; return list(); };
    await agentFilesMemo(["/b", "/a"], false, fetch);
    await agentFilesMemo(["/a", "/b", "/a"], false, fetch);
    await agentFilesMemo(["/a", "/b"], true, fetch);
    expect(calls).toBe(2);
  });

  it("drops the oldest entry on the ninth distinct request", async () => {
    let calls = 0;
    const fetch = () => { calls += 1; return list(); };
    for (let i = 0; i < 9; i++) await agentFilesMemo([`/f${i}`], false, fetch);
    expect(agentFilesMemoSize()).toBe(8);
    await agentFilesMemo(["/f8"], false, fetch);
    expect(calls).toBe(9);
    await agentFilesMemo(["/f0"], false, fetch);
    expect(calls).toBe(10);
  });

  it("forgets a failed call so that the next one tries again", async () => {
    await expect(agentFilesMemo(["/x"], false, () => Promise.reject("Your home folder could not be found.")))
      .rejects.toBe("Your home folder could not be found.");
    await Promise.resolve();
    expect(agentFilesMemoSize()).toBe(0);
  });
});
