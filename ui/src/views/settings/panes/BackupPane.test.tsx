import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../../../test/fakeBridge";
import { resetStore, useStore } from "../../../store/store";
import { defaultSettings } from "../../../wire/settings";
import type { Settings } from "../../../store/types";
import { BackupPane } from "./BackupPane";

let bridge: FakeBridge;
let stored: Settings;
let lastFailure: { message: string; whenMs: number } | null = null;
const COPY = { path: "/home/sam/Sync/Vesk backups/vesk-backup-20261215-1400.veskbk", size: 286720, whenMs: Date.now() - 2 * 3_600_000 };

function start(settings: Partial<Settings> = {}) {
  stored = { ...defaultSettings(), onboarded: true, ...settings };
  useStore.setState({ settings: stored, platform: "linux" });
  bridge = installBridge({
    settings_set: (a) => (stored = a.settings as Settings),
    settings_get: () => stored,
    backup_list: () => (stored.backupFolder ? [COPY] : []),
    backup_export: () => null,
    backup_restore: () => null,
    backup_set_password: () => null,
    backup_now: () => COPY,
    app_info: () => ({ platform: "linux", version: "0.5.0", dataDir: "/d", lastBackupFailure: lastFailure }),
    security_status: () => null,
    items_list: () => [],
    links_list: () => [],
    vault_status: () => ({ initialized: false, unlocked: false, remainingMs: null }),
  });
  render(<BackupPane />);
}

const toasts = () => useStore.getState().toasts.map((t) => t.text);
const sent = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

beforeEach(() => {
  resetStore();
  lastFailure = null;
});
afterEach(() => {
  cleanup();
  resetStore();
  removeBridge();
  vi.restoreAllMocks();
});

describe("the backup pane", () => {
  it("exports with a null password and toasts \"Backup saved.\"; a sealed one empties the field", async () => {
    start();
    const prompt = vi.spyOn(window, "prompt").mockImplementation((_t, name) => `/tmp/${name}`);
    fireEvent.click(screen.getByRole("button", { name: "Export a backup…" }));
    await waitFor(() => expect(toasts()).toContain("Backup saved."));
    expect(prompt.mock.calls[0]![0]).toBe("Export a backup as");
    expect(sent("backup_export")[0]).toEqual({ path: expect.stringMatching(/^\/tmp\/vesk-export-\d{8}-\d{4}\.veskbk$/), password: null });

    const field = screen.getByLabelText("Backup password") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "correct horse" } });
    expect(screen.getByText("Sealed with the password above.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Export a backup…" }));
    await waitFor(() => expect(toasts()).toContain("Sealed backup saved."));
    expect(sent("backup_export")[1]!.password).toBe("correct horse");
    expect(field.value).toBe("");
  });

  it("keeps the password when the export fails", async () => {
    start();
    vi.spyOn(window, "prompt").mockReturnValue("/tmp/x.veskbk");
    bridge.fail("backup_export", "Vesk can't write there.");
    fireEvent.change(screen.getByLabelText("Backup password"), { target: { value: "secret" } });
    fireEvent.click(screen.getByRole("button", { name: "Export a backup…" }));
    await waitFor(() => expect(toasts()).toContain("Vesk can't write there."));
    expect((screen.getByLabelText("Backup password") as HTMLInputElement).value).toBe("secret");
  });

  it("asks before a restore: no sends nothing, yes restores and reads everything again", async () => {
    start();
    vi.spyOn(window, "prompt").mockReturnValue("/tmp/old.veskbk");
    fireEvent.click(screen.getByRole("button", { name: "Restore from a backup…" }));
    await waitFor(() => expect(useStore.getState().confirmRequest?.title).toBe("Restore this backup?"));
    expect(useStore.getState().confirmRequest?.danger).toBe(true);
    act(() => useStore.getState().confirmRequest!.answer(false));
    await waitFor(() => expect(screen.getByRole("button", { name: "Restore from a backup…" }).hasAttribute("disabled")).toBe(false));
    expect(bridge.count("backup_restore")).toBe(0);

    fireEvent.click(screen.getByRole("button", { name: "Restore from a backup…" }));
    await waitFor(() => expect(useStore.getState().confirmRequest).not.toBeNull());
    act(() => useStore.getState().confirmRequest!.answer(true));
    await waitFor(() => expect(toasts()).toContain("Backup restored."));
    expect(sent("backup_restore")).toEqual([{ path: "/tmp/old.veskbk", password: null }]);
    // Outside the program nothing announces the restore, so the page reads everything itself.
    await waitFor(() => expect(bridge.count("settings_get")).toBe(1));
  });

  it("saves Keep 0 as 1 and 500 as 200, and reads the copies again", async () => {
    start({ backupFolder: "/home/sam/Sync/Vesk backups" });
    await screen.findByText("vesk-backup-20261215-1400.veskbk");
    const keep = screen.getByLabelText("Keep");
    fireEvent.change(keep, { target: { value: "0" } });
    await waitFor(() => expect(stored.backupKeep).toBe(1));
    fireEvent.change(keep, { target: { value: "500" } });
    await waitFor(() => expect(stored.backupKeep).toBe(200));
    // Still in the field, it shows what was saved, not what was typed.
    expect((keep as HTMLInputElement).value).toBe("200");
    await waitFor(() => expect(bridge.count("backup_list")).toBe(3));
  });

  it("shows why the last automatic copy failed until a copy succeeds", async () => {
    lastFailure = {
      message: "Couldn't read the backup password from the system keychain: No matching entry found in secure storage",
      whenMs: Date.now() - 5 * 60_000,
    };
    start({ backupFolder: "/home/sam/Sync/Vesk backups", backupEncrypted: true });
    const note = await screen.findByText(/^The last automatic copy failed 5m ago: Couldn't read the backup password/);
    expect(note.getAttribute("role")).toBe("alert");
    lastFailure = null;
    fireEvent.click(screen.getByRole("button", { name: "Copy now" }));
    await waitFor(() => expect(screen.queryByText(/^The last automatic copy failed/)).toBeNull());
  });

  it("lists the copies with their full path, age and size", async () => {
    start({ backupFolder: "/home/sam/Sync/Vesk backups" });
    const name = await screen.findByText("vesk-backup-20261215-1400.veskbk");
    expect(name.getAttribute("title")).toBe(COPY.path);
    expect(screen.getByText("2h ago")).toBeTruthy();
    expect(screen.getByText("280 KB")).toBeTruthy();
    expect(screen.getByText("The last 10 in Vesk backups.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Show in Files" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    await waitFor(() => expect(stored.backupFolder).toBeNull());
    expect(screen.getByRole("button", { name: "Copy now" }).hasAttribute("disabled")).toBe(true);
    expect(screen.getByRole("button", { name: "Choose a folder…" })).toBeTruthy();
    expect(screen.queryByText("vesk-backup-20261215-1400.veskbk")).toBeNull();
  });

  it("shows an empty folder's and a failed list's texts", async () => {
    start({ backupFolder: "/empty" });
    bridge.handlers.backup_list = () => [];
    fireEvent.change(screen.getByLabelText("Keep"), { target: { value: "3" } });
    await screen.findByText("No copies yet. The first one arrives a minute after something changes.");
    bridge.fail("backup_list", "Vesk can't read that folder.");
    fireEvent.change(screen.getByLabelText("Keep"), { target: { value: "4" } });
    await screen.findByText("Vesk can't read that folder.");
  });

  it("seals copies only with a long enough password typed twice", async () => {
    start();
    fireEvent.click(screen.getByRole("switch", { name: "Seal copies with a password" }));
    const first = screen.getByLabelText("Password for the copies");
    expect(document.activeElement).toBe(first);
    fireEvent.change(first, { target: { value: "short" } });
    fireEvent.click(screen.getByRole("button", { name: "Seal copies" }));
    expect(screen.getByRole("alert").textContent).toBe("Use at least 8 characters.");
    fireEvent.change(first, { target: { value: "longenough" } });
    fireEvent.change(screen.getByLabelText("Again"), { target: { value: "longenougH" } });
    fireEvent.click(screen.getByRole("button", { name: "Seal copies" }));
    expect(screen.getByRole("alert").textContent).toBe("The two passwords don't match.");
    expect(bridge.count("backup_set_password")).toBe(0);
    fireEvent.change(screen.getByLabelText("Again"), { target: { value: "longenough" } });
    fireEvent.click(screen.getByRole("button", { name: "Seal copies" }));
    await waitFor(() => expect(toasts()).toContain("Copies are sealed from now on."));
    expect(sent("backup_set_password")).toEqual([{ password: "longenough" }]);
    expect(stored.backupEncrypted).toBe(true);
    expect(screen.queryByLabelText("Password for the copies")).toBeNull();
  });

  it("turns sealing off flag first; a refused save keeps the password", async () => {
    start({ backupEncrypted: true });
    bridge.fail("settings_set", "Database error: disk I/O error");
    fireEvent.click(screen.getByRole("switch", { name: "Seal copies with a password" }));
    await waitFor(() => expect(toasts()).toContain("Database error: disk I/O error"));
    expect(bridge.count("backup_set_password")).toBe(0);
    expect(useStore.getState().settings.backupEncrypted).toBe(true);

    bridge.handlers.settings_set = (a) => (stored = a.settings as Settings);
    fireEvent.click(screen.getByRole("switch", { name: "Seal copies with a password" }));
    await waitFor(() => expect(toasts()).toContain("New copies are plain again. Older sealed ones still need their password."));
    const order = bridge.calls.map((c) => c.cmd).filter((c) => c === "settings_set" || c === "backup_set_password");
    expect(order.slice(-2)).toEqual(["settings_set", "backup_set_password"]);
    expect(sent("backup_set_password")).toEqual([{ password: null }]);
    expect(stored.backupEncrypted).toBe(false);
  });

  it("makes a copy now and lists it", async () => {
    start({ backupFolder: "/home/sam/Sync/Vesk backups" });
    await screen.findByText("vesk-backup-20261215-1400.veskbk");
    fireEvent.click(screen.getByRole("button", { name: "Copy now" }));
    await waitFor(() => expect(toasts()).toContain("Copy saved."));
    await waitFor(() => expect(bridge.count("backup_list")).toBe(2));
  });
});
