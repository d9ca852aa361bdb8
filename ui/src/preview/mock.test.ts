import { beforeEach, describe, expect, it } from "vitest";
import { ALLOWED_WHILE_LOCKED, COMMAND_NAMES } from "../wire/commands";
import { mockInvoke, reloadMock, resetMock } from "./mock";
import { SAMPLE_MASTER_PASSWORD } from "./sample";
import { DATA_KEY, LOCK_KEY } from "./state";
import { snippetOf } from "./search";
import type { Item } from "../wire/items";

const call = (cmd: string, args: Record<string, unknown> = {}) => mockInvoke(cmd, args);
const failure = (cmd: string, args: Record<string, unknown> = {}) =>
  call(cmd, args).then(() => "(no failure)", (e: unknown) => e);

function enableLock(): void {
  localStorage.setItem(LOCK_KEY, JSON.stringify({ enabled: true }));
  reloadMock();
}

beforeEach(() => {
  localStorage.clear();
  reloadMock();
});

// Arguments that make every command answer rather than refuse its input.
function argsFor(cmd: string, item: Item, secretId: string): Record<string, unknown> {
  const byCmd: Record<string, Record<string, unknown>> = {
    item_create: { input: { kind: "note", title: "x" } },
    item_update: { id: item.id, patch: { title: "y" } },
    item_delete: { id: item.id }, item_get: { id: item.id }, bin_restore: { id: item.id },
    vault_setup: { password: "long enough" }, vault_unlock: { password: SAMPLE_MASTER_PASSWORD },
    vault_change_password: { current: SAMPLE_MASTER_PASSWORD, next: SAMPLE_MASTER_PASSWORD },
    vault_reveal: { id: secretId }, vault_copy: { id: secretId, field: "username" }, vault_totp: { id: secretId },
    app_unlock: { password: SAMPLE_MASTER_PASSWORD }, pin_set: { password: SAMPLE_MASTER_PASSWORD, pin: "1234" },
    app_unlock_pin: { pin: "1234" }, settings_set: { settings: {} }, search_all: { query: "vesk", limit: 5 },
    security_configure: { config: {}, password: null }, vault_totp_check: { secret: "JBSWY3DP" },
  };
  return byCmd[cmd] ?? { id: item.id, path: "/p", cwd: "/p", cwds: [], file: "", query: "", text: "" };
}

describe("the preview's command table", () => {
  it("answers every one of the 78 commands", async () => {
    expect(new Set(COMMAND_NAMES).size).toBe(78);
    await call("vault_unlock", { password: SAMPLE_MASTER_PASSWORD });
    const items = (await call("items_list")) as Item[];
    const note = items.find((i) => i.kind === "note")!;
    const secretId = items.find((i) => i.kind === "secret")!.id;
    const unknown: string[] = [];
    for (const cmd of COMMAND_NAMES) {
      if (cmd === "vault_setup") continue; // the sample lockbox is set up already
      const result = await failure(cmd, argsFor(cmd, note, secretId));
      if (typeof result === "string" && result.startsWith("Unknown command")) unknown.push(cmd);
    }
    expect(unknown).toEqual([]);
  });

  it.each(["nope", "items_lists", "", "ITEMS_LIST", "toString", "__proto__"])(
    "refuses the unknown name %j",
    async (name) => {
      await expect(failure(name)).resolves.toBe(`Unknown command: ${name}`);
    },
  );
});

describe("the lock gate", () => {
  it("lets exactly the seven allowed commands through while locked", async () => {
    enableLock();
    const passed: string[] = [];
    await Promise.all(COMMAND_NAMES.map(async (cmd) => {
      const result = await failure(cmd, { password: "wrong", pin: "0000" });
      if (result !== "Vesk is locked.") passed.push(cmd);
    }));
    expect(passed.sort()).toEqual([...ALLOWED_WHILE_LOCKED].sort());
  });

  it("fails the first items_list after a reload with the lock on, while settings_get works", async () => {
    enableLock();
    await expect(failure("items_list")).resolves.toBe("Vesk is locked.");
    await expect(call("settings_get")).resolves.toMatchObject({ onboarded: false, theme: "system" });
    const status = await call("app_unlock", { password: SAMPLE_MASTER_PASSWORD });
    expect(status).toMatchObject({ locked: false, config: { enabled: true } });
    await expect(call("items_list")).resolves.toHaveLength(19);
    await expect(call("vault_status")).resolves.toMatchObject({ unlocked: true });
  });

  it("stores only the custom CSS turned off while locked", async () => {
    const stored = await call("settings_get") as Record<string, unknown>;
    await call("settings_set", { settings: { ...stored, appearance: { customCss: "a {}", name: "Sam" } } });
    enableLock();
    await expect(failure("settings_set", { settings: { appearance: { customCss: "b {}" } } })).resolves.toBe("Vesk is locked.");
    await call("settings_set", { settings: { theme: "dark", appearance: { customCss: "", name: "Other" } } });
    await expect(call("settings_get")).resolves.toMatchObject({ theme: stored.theme, appearance: { customCss: "", name: "Sam" } });
  });

  it("locks the app after idle time", async () => {
    localStorage.setItem(LOCK_KEY, JSON.stringify({ enabled: true, idleMinutes: 1 }));
    reloadMock();
    await call("app_unlock", { password: SAMPLE_MASTER_PASSWORD });
    const realNow = Date.now;
    Date.now = () => realNow() + 61_000;
    try {
      await expect(failure("items_list")).resolves.toBe("Vesk is locked.");
    } finally {
      Date.now = realNow;
    }
  });
});

describe("PIN quick unlock", () => {
  it("counts down wrong PINs, drops the PIN at the fifth, then asks for the master password", async () => {
    await expect(failure("pin_set", { password: SAMPLE_MASTER_PASSWORD, pin: "123" }))
      .resolves.toBe("Use 4 to 12 characters for the PIN.");
    await expect(failure("pin_set", { password: "wrong", pin: "1234" })).resolves.toBe("That isn't the master password.");
    await expect(call("pin_set", { password: SAMPLE_MASTER_PASSWORD, pin: "1234" })).resolves.toMatchObject({ pinSet: true });
    const answers = [];
    for (let i = 0; i < 6; i++) answers.push(await failure("app_unlock_pin", { pin: "9999" }));
    expect(answers).toEqual([
      "That PIN isn't right. 4 tries left.",
      "That PIN isn't right. 3 tries left.",
      "That PIN isn't right. 2 tries left.",
      "That PIN isn't right. 1 tries left.",
      "Too many wrong PINs. Use your master password.",
      "Quick unlock isn't set up. Use your master password.",
    ]);
  });

  it("resets the count on a right PIN", async () => {
    await call("pin_set", { password: SAMPLE_MASTER_PASSWORD, pin: "1234" });
    await failure("app_unlock_pin", { pin: "0000" });
    await call("app_unlock_pin", { pin: "1234" });
    await expect(failure("app_unlock_pin", { pin: "0000" })).resolves.toBe("That PIN isn't right. 4 tries left.");
  });
});

describe("search_all", () => {
  it("finds items containing every term, best title match first, and no secrets", async () => {
    await call("vault_unlock", { password: SAMPLE_MASTER_PASSWORD });
    const hits = (await call("search_all", { query: "Release, checklist!", limit: 20 })) as {
      kind: string; title: string; rank: number; snippet: string; itemKind?: string;
    }[];
    const items = hits.filter((h) => h.kind === "item");
    expect(items[0]).toMatchObject({ title: "Release checklist", rank: 11, itemKind: "note" });
    expect(items.map((h) => h.title)).toContain("Welcome to Vesk");
    expect(items.find((h) => h.title === "Welcome to Vesk")!.rank).toBe(1);
    await expect(call("search_all", { query: "router" })).resolves.toEqual([]);
    await expect(call("search_all", { query: " ,;" })).resolves.toEqual([]);
  });

  it("adds session hits with their project after the item hits, up to twice the limit", async () => {
    const hits = (await call("search_all", { query: "tests", limit: 1 })) as { kind: string; projectId?: string; session?: unknown }[];
    expect(hits.length).toBeLessThanOrEqual(2);
    expect(hits.every((h) => h.kind === "session" && h.session && h.projectId)).toBe(true);
  });

  it("marks words that start with a term and cuts the window with ellipses", () => {
    const text = `${"lead ".repeat(20)}the release plan is ready\n\n and   the releases follow ${"tail ".repeat(30)}`;
    const snippet = snippetOf(text, ["release"]);
    expect(snippet.startsWith("…")).toBe(true);
    expect(snippet.endsWith("…")).toBe(true);
    expect(snippet).toContain("the <mark>release</mark> plan is ready and the <mark>releases</mark> follow");
    expect(snippetOf("short text", ["short"])).toBe("<mark>short</mark> text");
  });
});

describe("data set and lockbox", () => {
  it("keeps changes across a reload and resetMock brings the sample back", async () => {
    const item = (await call("item_create", { input: { title: "  Kept  ", tags: [" #Work", "work", ""] } })) as Item;
    expect(item).toMatchObject({ kind: "note", title: "Kept", tags: ["work"] });
    reloadMock();
    const ids = ((await call("items_list")) as Item[]).map((i) => i.id);
    expect(ids).toContain(item.id);
    resetMock();
    expect(localStorage.getItem(DATA_KEY)).not.toContain(item.id);
    expect(((await call("items_list")) as Item[]).map((i) => i.id)).not.toContain(item.id);
  });

  it("rebuilds the sample when the stored data set is unreadable", async () => {
    localStorage.setItem(DATA_KEY, "{not json");
    reloadMock();
    await expect(call("items_list")).resolves.toHaveLength(19);
  });

  it("shows secrets only while the lockbox is open", async () => {
    const locked = ((await call("items_list")) as Item[]).filter((i) => i.kind === "secret");
    expect(locked.every((i) => i.title === "Locked item" && i.locked)).toBe(true);
    await expect(failure("vault_reveal", { id: locked[0].id })).resolves.toBe("The lockbox is locked.");
    await expect(failure("vault_unlock", { password: "nope" })).resolves.toBe("That isn't the master password.");
    await call("vault_unlock", { password: SAMPLE_MASTER_PASSWORD });
    const open = ((await call("items_list")) as Item[]).find((i) => i.id === locked[0].id)!;
    expect(open.locked).toBe(false);
    expect(Object.keys(open.data).sort()).toEqual(["hasNotes", "hasPassword", "hasTotp", "url", "username"]);
  });

  it("keeps a typed master password in memory only", async () => {
    await call("vault_change_password", { current: SAMPLE_MASTER_PASSWORD, next: "a brand new one" });
    expect(localStorage.getItem(DATA_KEY)).not.toContain("a brand new one");
    await call("vault_lock");
    await expect(failure("vault_unlock", { password: SAMPLE_MASTER_PASSWORD })).resolves.toBe("That isn't the master password.");
    reloadMock();
    await expect(call("vault_unlock", { password: SAMPLE_MASTER_PASSWORD })).resolves.toMatchObject({ unlocked: true });
  });

  it.each<[string, Record<string, unknown>, string]>([
    ["item_update", { id: "missing", patch: {} }, "That item no longer exists."],
    ["item_create", { input: { kind: "recipe" } }, "Unknown kind: recipe"],
    ["link_add", { a: "x", b: "x" }, "An item can't link to itself."],
    ["link_add", { a: "x", add: ["x"] }, "An item can't link to itself."],
    ["bin_purge", { id: "missing" }, "That item isn't in the bin."],
    ["read_text_file", { path: "/nowhere.md" }, "/nowhere.md doesn't exist."],
    ["image_data_url", { path: "/a.png" }, "Wallpapers need the desktop app."],
    ["import_read_file", { path: "/a.csv" }, "Reading files needs the desktop app. Use “Choose file” instead."],
    ["backup_now", {}, "Choose a folder to keep copies in first."],
    ["backup_restore", { path: "/b/x.sealed.veskbk", password: null }, "This backup is sealed. Enter its password."],
    ["agent_skill_create", { base: "/x", name: "Bad Name", description: "", content: "", cwds: [] }, "Use a simple skill name."],
    ["agent_skill_create", { base: "/x", name: "good", description: "", content: "", cwds: [] }, "Choose a writable skills folder."],
    ["security_configure", { config: { enabled: true }, password: null }, "Enter your master password to change this."],
    ["app_unlock_pin", { pin: "1234" }, "Quick unlock isn't set up. Use your master password."],
  ])("%s refuses with the native sentence", async (cmd, args, sentence) => {
    await expect(failure(cmd, args)).resolves.toBe(sentence);
  });

  it("changes one save's links together and answers with the item's links, or changes none", async () => {
    const [a, b, c] = ((await call("items_list")) as Item[]).filter((it) => it.kind === "note").map((it) => it.id);
    const before = (await call("links_list")) as { a: string; b: string }[];
    await expect(failure("link_add", { a, add: [c, "missing"] })).resolves.toBe("That item no longer exists.");
    const mine = (await call("link_add", { a, add: [b, c], remove: [b] })) as { a: string; b: string }[];
    const touches = (l: { a: string; b: string }, id: string) => l.a === id || l.b === id;
    expect(mine.every((l) => touches(l, a))).toBe(true);
    expect(mine.some((l) => touches(l, c))).toBe(true);
    expect(mine.some((l) => touches(l, b))).toBe(false);
    const after = (await call("links_list")) as { a: string; b: string }[];
    expect(after.filter((l) => !touches(l, a))).toEqual(before.filter((l) => !touches(l, a)));
  });

  it("makes a backup named by the UTC time and keeps at most backupKeep", async () => {
    await call("settings_set", { settings: { backupFolder: "/backups", backupKeep: 2 } });
    const entry = (await call("backup_now")) as { path: string; size: number };
    expect(entry.path).toMatch(/^\/backups[\\/]vesk-backup-\d{8}-\d{4}\.veskbk$/);
    expect(entry.size).toBe(286720);
    await expect(call("backup_list")).resolves.toHaveLength(2);
  });
});
