import { afterEach, describe, expect, it } from "vitest";
import { installBridge, removeBridge } from "../test/fakeBridge";
import { cancelNativeLook } from "./applyLook";
import { applyStoredLook, NOT_READY } from "./applyStoredLook";

afterEach(() => {
  cancelNativeLook();
  removeBridge();
  document.documentElement.removeAttribute("data-palette");
});
const noWait = () => Promise.resolve();

describe("applyStoredLook", () => {
  it("asks again while the program is starting, then wears the stored look", async () => {
    let calls = 0;
    installBridge({
      settings_get: () => {
        calls += 1;
        if (calls < 3) throw NOT_READY;
        return { appearance: { theme: "fjord", mode: "dark" } };
      },
    }, "quick");
    expect(await applyStoredLook(noWait)).toBe(true);
    expect(calls).toBe(3);
    expect(document.documentElement.dataset.palette).toBe("fjord");
  });

  it("gives up on any other failure, and after a bounded number of tries", async () => {
    const bridge = installBridge({}, "quick");
    bridge.fail("settings_get", "Vesk is locked.");
    expect(await applyStoredLook(noWait)).toBe(false);
    expect(bridge.count("settings_get")).toBe(1);
    bridge.fail("settings_get", NOT_READY);
    expect(await applyStoredLook(noWait)).toBe(false);
    expect(bridge.count("settings_get")).toBe(41);
    expect(document.documentElement.dataset.palette).toBeUndefined();
  });
});
