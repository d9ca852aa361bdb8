import { describe, expect, it, vi } from "vitest";
import {
  clampKeep, copiesHint, keepShown, defaultBackupName, everyChoice, exportBackup, folderHint, restoreBackup, sealCopies,
  sealFormError, UNSEALED_TOAST, unsealCopies,
} from "./backupLogic";

describe("backup rules", () => {
  it.each([
    ["0", 1], ["500", 200], ["", 1], ["abc", 1], ["-3", 1], ["2.6", 3], ["0.4", 1], ["200", 200], ["201", 200], [7, 7],
  ] as const)("Keep %j saves %d", (typed, saved) => {
    expect(clampKeep(typed)).toBe(saved);
  });

  it.each([
    [null, 10, "10"], ["", 1, ""], ["12", 12, "12"], ["500", 200, "200"], ["0", 1, "1"], ["2.6", 3, "3"], ["9", 4, "4"],
  ] as const)("Keep typed %j with %d saved shows %j", (typed, saved, shown) => {
    expect(keepShown(typed, saved)).toBe(shown);
  });

  it("names an export by the local date and time, zero-padded", () => {
    expect(defaultBackupName(new Date(2026, 0, 5, 7, 3))).toBe("vesk-export-20260105-0703.veskbk");
    expect(defaultBackupName(new Date(2026, 11, 31, 23, 59))).toBe("vesk-export-20261231-2359.veskbk");
  });

  it.each([
    ["short77", "short77", "Use at least 8 characters."],
    ["longenough", "longenougH", "The two passwords don't match."],
    ["longenough", "longenough", null],
  ])("checks the sealing form %s / %s", (password, again, error) => {
    expect(sealFormError(password, again)).toBe(error);
  });

  it("cuts the folder hint to 72 characters and names the folder's last part", () => {
    const long = `/home/sam/${"very-long-folder-name/".repeat(6)}Vesk backups`;
    const hint = folderHint(long);
    expect(hint).toHaveLength(72);
    expect(hint).toContain("…");
    expect(hint.endsWith("Vesk backups")).toBe(true);
    expect(folderHint(null)).toBe("Off. No copies are kept until you choose a folder.");
    expect(copiesHint(10, "/home/sam/Sync/Vesk backups/")).toBe("The last 10 in Vesk backups.");
    expect(copiesHint(10, null)).toBe("Choose a folder above to start keeping copies.");
  });

  it("reads an unknown backupEvery as the first choice", () => {
    expect(everyChoice("day").name).toBe("Daily");
    expect(everyChoice("weekly").id).toBe("change");
  });
});

// A runner like the store's: the message on success, false on a failure.
function runner(toasts: string[]) {
  return async (work: () => Promise<unknown>, message?: string) => {
    try {
      await work();
      if (message) toasts.push(message);
      return true;
    } catch (e) {
      toasts.push(`error: ${String(e)}`);
      return false;
    }
  };
}

describe("backup commands", () => {
  it("exports with null for an empty password, and says whether it was sealed", async () => {
    const toasts: string[] = [];
    const send = vi.fn(async () => null);
    expect(await exportBackup("/b/x.veskbk", "", { run: runner(toasts), send })).toBe(true);
    expect(await exportBackup("/b/y.veskbk", "s3cret pass", { run: runner(toasts), send })).toBe(true);
    expect(send.mock.calls).toEqual([["/b/x.veskbk", null], ["/b/y.veskbk", "s3cret pass"]]);
    expect(toasts).toEqual(["Backup saved.", "Sealed backup saved."]);
  });

  it("sends nothing when the restore is not confirmed", async () => {
    const send = vi.fn(async () => null);
    const confirm = vi.fn(async (_q: { body: string }) => false);
    expect(await restoreBackup("/b/old.veskbk", "", { confirm, run: runner([]), send })).toBe(false);
    expect(send).not.toHaveBeenCalled();
    expect(confirm.mock.calls[0]![0].body).toContain("what's in old.veskbk.");
  });

  it("turns sealing off by saving the flag first, then removing the password", async () => {
    const order: string[] = [];
    const toasts: string[] = [];
    const calls = {
      run: runner(toasts),
      setPassword: async (p: string | null) => void order.push(`password ${p}`),
      saveFlag: async (on: boolean) => (order.push(`flag ${on}`), true),
    };
    expect(await unsealCopies(calls)).toBe(true);
    expect(order).toEqual(["flag false", "password null"]);
    expect(toasts).toEqual([UNSEALED_TOAST]);
  });

  it("keeps the password when the flag can't be saved off", async () => {
    const setPassword = vi.fn(async () => null);
    expect(await unsealCopies({ run: runner([]), setPassword, saveFlag: async () => false })).toBe(false);
    expect(setPassword).not.toHaveBeenCalled();
  });

  it("turns sealing on only after the keychain took the password", async () => {
    const saveFlag = vi.fn(async () => true);
    const toast = vi.fn();
    const refused = async () => {
      throw "The keychain is locked.";
    };
    expect(await sealCopies("longenough", { run: runner([]), setPassword: refused, saveFlag, toast })).toBe(false);
    expect(saveFlag).not.toHaveBeenCalled();
    expect(await sealCopies("longenough", { run: runner([]), setPassword: async () => null, saveFlag, toast })).toBe(true);
    expect(saveFlag).toHaveBeenCalledWith(true);
    expect(toast).toHaveBeenCalledWith("Copies are sealed from now on.");
  });
});
