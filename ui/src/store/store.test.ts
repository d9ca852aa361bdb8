import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installBridge, removeBridge } from "../test/fakeBridge";
import { makeItem } from "../test/makeItem";
import type { Item } from "./types";
import { APPEARANCE_SAVE_MS, linkedIds, resetStore, TOAST_MS, useStore } from "./store";
import { defaultSettings } from "../wire/settings";

const s = () => useStore.getState();
const flush = () => new Promise((r) => setTimeout(r, 0));

let bridge: FakeBridge;
beforeEach(() => {
  resetStore();
  bridge = installBridge();
});
afterEach(() => {
  vi.useRealTimers();
  removeBridge();
});

describe("routes and history", () => {
  it("adds one history entry when going to the same route twice", () => {
    s().go({ view: "notes" });
    s().go({ view: "notes" });
    expect(s().history).toEqual([{ view: "today" }]);
  });

  it("keeps 41 routes after 45 navigations and walks them back in reverse", () => {
    for (let i = 0; i < 45; i++) s().go({ view: "project", id: `p${i}` });
    expect(s().history).toHaveLength(41);
    const seen: (string | undefined)[] = [];
    while (s().history.length > 0) {
      s().back();
      seen.push(s().route.id);
    }
    expect(seen[0]).toBe("p43");
    expect(seen.slice(0, 40)).toEqual(Array.from({ length: 40 }, (_, i) => `p${43 - i}`));
    expect(s().route).toEqual({ view: "project", id: "p3" });
  });

  it("closes the drawer on go and back, and replace leaves history alone", () => {
    s().openDrawer({ kind: "session" });
    s().go({ view: "bin" });
    expect(s().drawer).toBeNull();
    s().replace({ view: "settings", tab: "look" });
    expect(s().history).toEqual([{ view: "today" }]);
  });
});

describe("optimistic update", () => {
  const start = (item: Item) => useStore.setState({ items: [item, makeItem()] });

  it("shows the patch at once and takes the reply as the truth", async () => {
    const item = makeItem({ data: { path: "/a", status: "active" } });
    start(item);
    bridge.handlers.item_update = ({ patch }) => ({ ...item, ...(patch as object), title: "Trimmed", updatedAt: 9999 });
    const done = s().update(item.id, { title: "  Trimmed ", data: { status: "paused" } });
    expect(s().items[0].title).toBe("  Trimmed ");
    expect(s().items[0].data).toEqual({ path: "/a", status: "paused" });
    await expect(done).resolves.toBe(true);
    expect(s().items[0]).toMatchObject({ title: "Trimmed", updatedAt: 9999 });
  });

  it("takes only updatedAt from the reply when quiet", async () => {
    const item = makeItem({ body: "draft" });
    start(item);
    bridge.handlers.item_update = () => ({ ...item, body: "server", updatedAt: 5000 });
    await s().update(item.id, { body: "typed" }, { quiet: true });
    expect(s().items[0]).toMatchObject({ body: "typed", updatedAt: 5000 });
  });

  it("puts back the copy from before the refused update, even after later edits", async () => {
    const item = makeItem({ title: "Before" });
    start(item);
    let refuse!: (why: string) => void;
    bridge.handlers.item_update = () => new Promise((_, reject) => { refuse = reject; });
    const first = s().update(item.id, { title: "First" });
    useStore.setState({ items: s().items.map((it) => (it.id === item.id ? { ...it, title: "Typed meanwhile" } : it)) });
    refuse("That item no longer exists.");
    await expect(first).resolves.toBe(false);
    expect(s().items[0].title).toBe("Before");
    expect(s().toasts.map((t) => [t.text, t.tone])).toEqual([["That item no longer exists.", "error"]]);
  });

  it("does not merge a patch into a secret's summary", async () => {
    const secret = makeItem({ kind: "secret", data: { username: "sam", hasPassword: true } });
    start(secret);
    bridge.handlers.item_update = () => secret;
    const done = s().update(secret.id, { data: { password: "hunter22" } });
    expect(s().items[0].data).toEqual({ username: "sam", hasPassword: true });
    await done;
  });

  it("reads an item changed elsewhere only after its own write of it lands", async () => {
    const item = makeItem({ body: "Plan" });
    start(item);
    let server = "Plan W4";
    let land!: () => void;
    bridge.handlers.item_update = ({ patch }) => new Promise((resolve) => {
      land = () => {
        server = (patch as { body: string }).body;
        resolve({ ...item, body: server, updatedAt: 5000 });
      };
    });
    bridge.handlers.item_get = () => ({ ...item, body: server });
    const write = s().update(item.id, { body: "Plan W4 M4" }, { quiet: true });
    const read = s().refreshItem(item.id);
    await flush();
    expect(bridge.count("item_get")).toBe(0);
    land();
    await Promise.all([write, read]);
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["item_update", "item_get"]);
    expect(s().items[0].body).toBe("Plan W4 M4");
  });

  it("sends nothing for an item it doesn't hold", async () => {
    await expect(s().update("missing", { title: "x" })).resolves.toBe(false);
    expect(bridge.calls).toEqual([]);
  });
});

describe("bin and links", () => {
  it("moves an item to the bin with Undo, which restores it on top with the native links", async () => {
    const a = makeItem();
    const b = makeItem();
    useStore.setState({ items: [a, b], links: [{ a: a.id, b: b.id, createdAt: 1 }] });
    bridge.handlers.item_delete = () => null;
    bridge.handlers.bin_restore = () => ({ ...b, updatedAt: 7 });
    bridge.handlers.links_list = () => [{ a: a.id, b: b.id, createdAt: 1 }];
    await s().remove(b.id);
    expect(s().items.map((i) => i.id)).toEqual([a.id]);
    expect(s().links).toEqual([]);
    const toast = s().toasts[0];
    expect([toast.text, toast.action?.label]).toEqual(["Moved to the bin.", "Undo"]);
    toast.action!.run();
    await flush();
    expect(s().items.map((i) => i.id)).toEqual([b.id, a.id]);
    expect(s().links).toHaveLength(1);
  });

  it("treats an item that can't be read again as gone, without a toast", async () => {
    const a = makeItem();
    useStore.setState({ items: [a] });
    bridge.fail("item_get", "That item no longer exists.");
    await s().refreshItem(a.id);
    expect(s().items).toEqual([]);
    expect(s().toasts).toEqual([]);
  });

  it("lists the ids at the other end of each link", () => {
    const links = [{ a: "1", b: "2", createdAt: 0 }, { a: "0", b: "1", createdAt: 0 }, { a: "2", b: "3", createdAt: 0 }];
    expect(linkedIds(links, "1")).toEqual(["2", "0"]);
  });
});

describe("toasts", () => {
  it("keeps at most four, dropping the oldest", () => {
    for (const t of ["one", "two", "three", "four", "five"]) s().toast(t);
    expect(s().toasts.map((t) => t.text)).toEqual(["two", "three", "four", "five"]);
    const ids = s().toasts.map((t) => t.id);
    expect(ids).toEqual([ids[0], ids[0] + 1, ids[0] + 2, ids[0] + 3]);
  });

  it("a dismissal timer from before a reset leaves a new toast alone", () => {
    vi.useFakeTimers();
    try {
      s().toast("before");
      resetStore();
      vi.advanceTimersByTime(TOAST_MS.info - 100);
      s().toast("after");
      vi.advanceTimersByTime(200);
      expect(s().toasts.map((t) => t.text)).toEqual(["after"]);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each<[string, "info" | "error", boolean, number]>([
    ["an error", "error", false, 5200],
    ["an info toast with an action", "info", true, 6000],
    ["a plain info toast", "info", false, 2800],
  ])("removes %s after %s ms", (_name, tone, action, ms) => {
    vi.useFakeTimers();
    s().toast("x", tone, action ? { label: "Undo", run: () => {} } : undefined);
    vi.advanceTimersByTime(ms - 1);
    expect(s().toasts).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(s().toasts).toHaveLength(0);
  });
});

describe("settings", () => {
  it("saves ten quick appearance changes with one settings_set", async () => {
    vi.useFakeTimers();
    bridge.handlers.settings_set = ({ settings }) => settings;
    for (let i = 0; i < 10; i++) {
      s().setAppearance({ radius: i });
      vi.advanceTimersByTime(400);
    }
    expect(bridge.count("settings_set")).toBe(0);
    await vi.advanceTimersByTimeAsync(450);
    expect(bridge.count("settings_set")).toBe(1);
    expect((bridge.calls[0].args.settings as { appearance: { radius: number } }).appearance.radius).toBe(9);
  });

  it("normalises every appearance change", () => {
    s().setAppearance({ uiScale: 2, theme: "nope" as never });
    expect(s().settings.appearance).toMatchObject({ uiScale: 1.3, theme: "bistro" });
    s().setAppearance((a) => ({ ...a, radius: -5 }));
    expect(s().settings.appearance.radius).toBe(0);
  });

  it("refreshes the lockbox status only when autoLockMinutes was saved", async () => {
    bridge.handlers.settings_set = ({ settings }) => settings;
    bridge.handlers.vault_status = () => ({ initialized: true, unlocked: false, remainingMs: null });
    await s().saveSettings({ closeToTray: true });
    expect(bridge.count("vault_status")).toBe(0);
    await s().saveSettings({ autoLockMinutes: 5 });
    expect(bridge.count("vault_status")).toBe(1);
  });

  it("never lets a settings_set reply overwrite the appearance being edited", async () => {
    let answer!: (v: unknown) => void;
    bridge.handlers.settings_set = () => new Promise((r) => { answer = r; });
    const saving = s().saveSettings({ terminal: "wt" });
    s().setAppearance({ radius: 14 });
    answer({ ...defaultSettings(), terminal: "wt", appearance: { radius: 3 } });
    await saving;
    expect(s().settings.terminal).toBe("wt");
    expect(s().settings.appearance.radius).toBe(14);
  });

  it("saves a number typed key by key one save at a time, and the last one typed is what stays", async () => {
    const answers: (() => void)[] = [];
    const sent: number[] = [];
    let running = 0;
    let most = 0;
    bridge.handlers.settings_set = ({ settings }) => new Promise((r) => {
      running += 1;
      most = Math.max(most, running);
      sent.push((settings as { backupKeep: number }).backupKeep);
      answers.push(() => { running -= 1; r(settings); });
    });
    const saves = [5, 50, 200].map((backupKeep) => s().saveSettings({ backupKeep }));
    for (let i = 0; i < 3; i++) {
      await flush();
      answers[i]();
    }
    await Promise.all(saves);
    expect(sent).toEqual([5, 50, 200]);
    expect(most).toBe(1);
    expect(s().settings.backupKeep).toBe(200);
  });

  it("writes a look changed during a save after that save, so the older write can't land last", async () => {
    vi.useFakeTimers();
    const answers: (() => void)[] = [];
    const sent: number[] = [];
    bridge.handlers.settings_set = ({ settings }) => new Promise((r) => {
      sent.push((settings as { appearance: { radius: number } }).appearance.radius);
      answers.push(() => r(settings));
    });
    const saving = s().saveSettings({ terminal: "wt" });
    s().setAppearance({ radius: 14 });
    await vi.advanceTimersByTimeAsync(APPEARANCE_SAVE_MS);
    expect(sent).toHaveLength(1);
    answers[0]();
    await saving;
    await vi.advanceTimersByTimeAsync(0);
    expect(sent.at(-1)).toBe(14);
    answers[1]();
    await vi.advanceTimersByTimeAsync(0);
  });

  it("puts the old settings back when the save fails, keeping the look edited meanwhile", async () => {
    let refuse!: (why: string) => void;
    bridge.handlers.settings_set = () => new Promise((_, r) => { refuse = r; });
    const saving = s().saveSettings({ terminal: "wt" });
    expect(s().settings.terminal).toBe("wt");
    s().setAppearance({ radius: 14 });
    refuse("Database error: disk I/O error");
    await saving;
    expect(s().settings.terminal).toBe("auto");
    expect(s().settings.appearance.radius).toBe(14);
    expect(s().toasts.at(-1)?.text).toBe("Database error: disk I/O error");
  });
});

describe("init and the lock", () => {
  const security = (locked: boolean) => ({
    config: { enabled: true }, locked, vaultInitialized: true, pinSet: false, remainingMs: null, keychainError: null,
  });

  it("loads everything when unlocked and reads no items when locked", async () => {
    bridge.handlers = {
      settings_get: () => ({ onboarded: true, appearance: { radius: 99 } }),
      app_info: () => ({ platform: "linux", version: "0.5.0", dataDir: "/d" }),
      security_status: () => security(true),
    };
    await s().init();
    expect(s()).toMatchObject({ ready: true, platform: "linux" });
    expect(s().settings.onboarded).toBe(true);
    expect(s().settings.appearance.radius).toBe(22);
    expect(bridge.count("items_list")).toBe(0);
  });

  it("is ready with an error toast when settings_get fails", async () => {
    bridge.handlers = { app_info: () => null, security_status: () => null };
    bridge.fail("settings_get", "Database error: no such table: meta");
    await s().init();
    expect(s().ready).toBe(true);
    expect(s().toasts[0]).toMatchObject({ text: "Database error: no such table: meta", tone: "error" });
  });

  it("counts a failing app_info or security_status as none", async () => {
    bridge.handlers = {
      settings_get: () => ({}),
      items_list: () => [makeItem()],
      links_list: () => [],
      vault_status: () => ({ initialized: false, unlocked: false, remainingMs: null }),
    };
    bridge.fail("app_info", "x");
    bridge.fail("security_status", "y");
    await s().init();
    expect(s()).toMatchObject({ ready: true, platform: "windows", security: null });
    expect(s().items).toHaveLength(1);
  });

  it("locks out on the locked edge and loads the data again on the unlocked edge", async () => {
    bridge.handlers = {
      items_list: () => [makeItem()],
      links_list: () => [],
      vault_status: () => ({ initialized: true, unlocked: true, remainingMs: null }),
    };
    useStore.setState({ items: [makeItem()], security: security(false) as never });
    s().setSecurity(security(true) as never);
    expect(s().items).toEqual([]);
    s().setSecurity(security(false) as never);
    await flush();
    expect(s().items).toHaveLength(1);
    expect(bridge.count("items_list")).toBe(1);
  });

  it("keeps edits that meet the lock and sends them, newest text per field, before reading the items again", async () => {
    const note = makeItem({ id: "n1", body: "old" });
    let locked = false;
    bridge.handlers = {
      item_update: (args) => {
        if (locked) throw "Vesk is locked.";
        return { ...note, ...(args.patch as object) };
      },
      items_list: () => [note],
      links_list: () => [],
      vault_status: () => ({ initialized: true, unlocked: false, remainingMs: null }),
    };
    useStore.setState({ items: [note], security: security(false) as never });
    locked = true;
    // A save on its way when the lock engages, then the editor's last words as it goes away.
    const early = s().update("n1", { body: "typed last words" }, { quiet: true });
    s().setSecurity(security(true) as never);
    await s().update("n1", { body: "typed last words here", title: "T" }, { quiet: true });
    await early;
    expect(s().toasts).toEqual([]);
    locked = false;
    s().setSecurity(security(false) as never);
    await vi.waitFor(() => expect(bridge.count("items_list")).toBe(1));
    const sent = bridge.calls.filter((c) => c.cmd === "item_update").map((c) => c.args.patch);
    expect(sent.at(-1)).toEqual({ body: "typed last words here", title: "T" });
    const order = bridge.calls.map((c) => c.cmd);
    expect(order.lastIndexOf("item_update")).toBeLessThan(order.indexOf("items_list"));
  });
});
