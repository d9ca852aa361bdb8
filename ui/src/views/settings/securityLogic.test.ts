import { describe, expect, it } from "vitest";
import type { LockConfig } from "../../store/types";
import { CLEAR_SECONDS, changeBlocked, changeProblem, clearLabel, LOCK_AFTER_MINUTES, lockAfterLabel } from "./lockboxLogic";
import {
  captureHint, choicesWith, guardedPrompt, IDLE_MINUTES, idleLabel, isGuarded, pinProblem, promptBlocked, rememberHint,
} from "./securityLogic";

const config: LockConfig = {
  enabled: true, idleMinutes: 15, lockOnHide: false, lockOnSleep: true, unlockLockbox: true,
  encryptData: false, rememberDevice: false, contentProtection: false, blurInactive: false,
};

describe("idle and lock-after choices", () => {
  it.each([
    [1, "1 minute"], [5, "5 minutes"], [30, "30 minutes"], [60, "1 hour"], [120, "2 hours"], [0, "Never"], [90, "90 minutes"],
  ])("idle %i reads %s", (minutes, label) => expect(idleLabel(minutes)).toBe(label));

  it("offers the fixed choices with Never last", () => {
    expect(IDLE_MINUTES.map(idleLabel)).toEqual([
      "1 minute", "5 minutes", "10 minutes", "15 minutes", "30 minutes", "1 hour", "2 hours", "Never",
    ]);
    expect(LOCK_AFTER_MINUTES.map(lockAfterLabel)).toEqual([
      "1 minute", "5 minutes", "10 minutes", "15 minutes", "30 minutes", "60 minutes", "Never",
    ]);
    expect(CLEAR_SECONDS.map(clearLabel)).toEqual([
      "after 10 seconds", "after 20 seconds", "after 30 seconds", "after 60 seconds", "after 120 seconds", "Never",
    ]);
  });

  it.each([
    [15, [1, 5, 10, 15, 30, 60, 120, 0]],
    [45, [1, 5, 10, 15, 30, 45, 60, 120, 0]],
    [0, [1, 5, 10, 15, 30, 60, 120, 0]],
  ])("keeps a stored %i among the choices", (current, expected) => {
    expect(choicesWith(IDLE_MINUTES, current)).toEqual(expected);
  });
});

describe("guarded changes and their prompts", () => {
  it("asks the password only for the lock, the device and encryption", () => {
    const keys = Object.keys(config) as (keyof LockConfig)[];
    expect(keys.filter(isGuarded)).toEqual(["enabled", "encryptData", "rememberDevice"]);
  });

  it.each<[keyof LockConfig, boolean, Partial<LockConfig>, string, string, string]>([
    ["enabled", true, {}, "Turn on app lock", "Vesk will ask for your master password every time it opens.", "Turn on"],
    ["enabled", false, {}, "Turn off app lock", "Vesk will open without a password.", "Turn off"],
    ["enabled", false, { encryptData: true }, "Turn off app lock", "Your data will be decrypted and stored normally again.", "Turn off"],
    ["rememberDevice", true, {}, "Remember this device", "Anyone signed in as you on this computer will be able to open Vesk.", "Remember"],
    ["rememberDevice", false, {}, "Forget this device", "Vesk will ask for the password again next time it opens.", "Forget"],
    ["encryptData", false, {}, "Stop encrypting everything", "Items will be decrypted and stored normally again. Lockbox entries stay encrypted either way.", "Decrypt"],
  ])("%s → %s", (key, on, extra, title, lede, confirm) => {
    expect(guardedPrompt(key, on, { ...config, ...extra })).toEqual({ title, lede, confirm });
  });

  it("names encryption's cipher when turning it on", () => {
    expect(guardedPrompt("encryptData", true, config)).toMatchObject({ title: "Encrypt everything", confirm: "Encrypt" });
    expect(guardedPrompt("encryptData", true, config).lede).toContain("XChaCha20-Poly1305");
  });
});

describe("the prompt's checks", () => {
  const base = { busy: false, password: "pw", pinMode: true, pin: "1234", again: "1234" };
  it.each([
    [{}, false],
    [{ busy: true }, true],
    [{ password: "" }, true],
    [{ pin: "" }, true],
    [{ again: "" }, true],
    [{ pinMode: false, pin: "", again: "" }, false],
  ])("%j blocks: %s", (change, blocked) => expect(promptBlocked({ ...base, ...change })).toBe(blocked));

  it("refuses two different PINs", () => {
    expect(pinProblem("1234", "1243")).toBe("The two PINs don't match.");
    expect(pinProblem("1234", "1234")).toBeNull();
  });

  it.each([
    [{}, false],
    [{ current: "" }, true],
    [{ next: "1234567", again: "1234567" }, true],
    [{ again: "" }, true],
    [{ busy: true }, true],
  ])("change form %j blocks: %s", (change, blocked) => {
    expect(changeBlocked({ busy: false, current: "old", next: "12345678", again: "12345679", ...change })).toBe(blocked);
  });

  it("refuses new passwords that differ", () => {
    expect(changeProblem("12345678", "12345679")).toBe("The new passwords don't match.");
    expect(changeProblem("12345678", "12345678")).toBeNull();
  });
});

describe("platform texts", () => {
  it("follows the platform", () => {
    expect(captureHint("linux")).toBe("Only Windows supports this; it has no effect here.");
    expect(captureHint("windows")).toBe("Vesk's windows show up black in screen captures and shares.");
    expect(rememberHint("linux")).toContain("Keeps the key in your system keyring, so");
    expect(rememberHint("windows")).toContain("Keeps the key in Windows Credential Manager, so");
  });
});
