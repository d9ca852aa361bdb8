// The lockbox, two-factor, import and app-lock commands of the preview.
import type { LockConfig } from "../wire/items";
import { hashText } from "../format/numbers";
import { type Handler, isObject, newId, sleep, text } from "./handler";
import {
  appUnlock, requireLockbox, securityStatus, unlockLockbox, vaultStatus,
} from "./lock";
import { LOCK_DEFAULTS, type MockState, writeLockConfig } from "./state";

const WRONG_PASSWORD = "That isn't the master password.";
const SHORT_PASSWORD = "Use at least 8 characters for the master password.";
const NO_SECRET = "That secret no longer exists.";
const BASE32 = /^[A-Z2-7]+$/i;
const COPYABLE = ["password", "username", "url", "notes", "code"];

function secretOf(st: MockState, id: unknown) {
  const item = st.data.items.find((it) => it.id === id && it.kind === "secret");
  const secret = item ? st.data.secrets[item.id] : undefined;
  if (!item || !secret) throw NO_SECRET;
  return { item, secret };
}

function writeClipboard(value: string): void {
  navigator.clipboard?.writeText(value).catch(() => {});
}

function checkPassword(st: MockState, password: unknown): void {
  if (password !== st.masterPassword()) throw WRONG_PASSWORD;
}

function fakeCode(seed: string, step: number): string {
  return String(hashText(`${seed}:${step}`) % 1_000_000).padStart(6, "0");
}

function totpCheck(secret: string) {
  const none = { ok: false, issuer: null, account: null, digits: null, period: null };
  const clean = (s: string) => s.replace(/[\s=-]/g, "");
  const trimmed = secret.trim();
  if (trimmed.toLowerCase().startsWith("otpauth://totp/")) {
    let url: URL;
    try {
      url = new URL(trimmed);
    } catch {
      return none;
    }
    const label = decodeURIComponent(url.pathname.replace(/^\/+/, "").replace(/^totp\/?/i, ""));
    const [labelIssuer, labelAccount] = label.includes(":") ? label.split(/:(.*)/s) : [null, label];
    const seed = clean(url.searchParams.get("secret") ?? "");
    return {
      ok: seed !== "" && BASE32.test(seed),
      issuer: url.searchParams.get("issuer") ?? labelIssuer ?? null,
      account: (labelAccount ?? "").trim() || null,
      digits: 6,
      period: 30,
    };
  }
  const seed = clean(trimmed);
  if (seed === "") return none;
  return { ok: BASE32.test(seed), issuer: null, account: null, digits: 6, period: 30 };
}

export const vaultCommands: Record<string, Handler> = {
  vault_status: (st) => vaultStatus(st),

  vault_setup(st, args) {
    if (st.data.vault.initialized) throw "The lockbox already has a master password.";
    const password = text(args, "password");
    if ([...password].length < 8) throw SHORT_PASSWORD;
    st.mem.typedPassword = password;
    st.data.vault.initialized = true;
    st.save();
    unlockLockbox(st);
    return vaultStatus(st);
  },

  async vault_unlock(st, args) {
    await sleep(350);
    if (!st.data.vault.initialized) throw "Set a master password first.";
    checkPassword(st, args.password);
    unlockLockbox(st);
    return vaultStatus(st);
  },

  vault_lock(st) {
    st.mem.unlockedSince = null;
    return vaultStatus(st);
  },

  vault_change_password(st, args) {
    checkPassword(st, args.current);
    const next = text(args, "next");
    if ([...next].length < 8) throw SHORT_PASSWORD;
    st.mem.typedPassword = next;
    unlockLockbox(st);
    return vaultStatus(st);
  },

  vault_reveal(st, args) {
    requireLockbox(st);
    const { secret } = secretOf(st, args.id);
    return { title: secret.title, data: { ...secret.data } };
  },

  vault_copy(st, args) {
    requireLockbox(st);
    const field = text(args, "field");
    if (!COPYABLE.includes(field)) throw "That field can't be copied.";
    const { secret } = secretOf(st, args.id);
    const value = field === "code" ? (vaultCommands.vault_totp(st, args) as { code: string } | null)?.code : secret.data[field];
    if (typeof value !== "string" || value === "") throw "Nothing to copy.";
    writeClipboard(value);
    const seconds = st.data.settings.clipboardClearSeconds;
    return typeof seconds === "number" ? seconds : 30;
  },

  vault_totp(st, args) {
    requireLockbox(st);
    const { secret } = secretOf(st, args.id);
    const seed = typeof secret.data.totp === "string" ? secret.data.totp.trim() : "";
    if (seed === "") return null;
    const seconds = Math.floor(Date.now() / 1000);
    return { code: fakeCode(seed, Math.floor(seconds / 30)), secondsLeft: 30 - (seconds % 30), period: 30 };
  },

  vault_totp_check: (_st, args) => totpCheck(text(args, "secret")),

  vault_health(st) {
    requireLockbox(st);
    const live = st.data.items.filter((it) => it.kind === "secret" && !it.deletedAt && !it.archived);
    const passwordOf = (id: string) => {
      const p = st.data.secrets[id]?.data.password;
      return typeof p === "string" && p !== "" ? p : null;
    };
    return live.map((it) => {
      const password = passwordOf(it.id);
      const length = password ? [...password].length : 0;
      const totp = st.data.secrets[it.id]?.data.totp;
      return {
        id: it.id,
        score: password === null ? null : length < 10 ? 0 : length < 14 ? 2 : 3,
        reused: password === null ? 0 : live.filter((o) => o.id !== it.id && passwordOf(o.id) === password).length,
        ageDays: Math.floor((Date.now() - it.updatedAt) / 86_400_000),
        hasTotp: typeof totp === "string" && totp.trim() !== "",
      };
    });
  },

  vault_import(st, args) {
    const entries = Array.isArray(args.entries) ? args.entries : [];
    if (entries.length > 50_000) throw "That's more than 50,000 entries; split the export.";
    requireLockbox(st);
    const now = Date.now();
    for (const e of entries) {
      if (!isObject(e)) continue;
      const id = newId();
      const created = typeof e.createdAt === "number" && e.createdAt >= 1 && e.createdAt <= now ? e.createdAt : now;
      const tags = Array.isArray(e.tags) ? e.tags.filter((t): t is string => typeof t === "string") : [];
      st.data.items.push({
        id, kind: "secret", title: "", body: "", data: {}, tags, pinned: false, archived: false,
        createdAt: created, updatedAt: now, deletedAt: 0, locked: false,
      });
      st.data.secrets[id] = {
        title: typeof e.title === "string" ? e.title.trim() : "",
        data: isObject(e.data) ? { ...e.data } : {},
      };
    }
    st.save();
    return entries.length;
  },

  import_read_file: () => {
    throw "Reading files needs the desktop app. Use “Choose file” instead.";
  },
  import_read_bytes: () => {
    throw "Reading files needs the desktop app. Use “Choose file” instead.";
  },
  import_delete_file: () => null,

  security_status: (st) => securityStatus(st),

  security_configure(st, args) {
    const given = isObject(args.config) ? args.config : {};
    const config: LockConfig = { ...LOCK_DEFAULTS, ...(given as Partial<LockConfig>) };
    if (!config.enabled) {
      config.encryptData = false;
      config.rememberDevice = false;
    }
    const guarded: (keyof LockConfig)[] = ["enabled", "encryptData", "rememberDevice"];
    if (guarded.some((k) => config[k] !== st.lock[k])) {
      const password = args.password;
      if (typeof password !== "string" || password === "") throw "Enter your master password to change this.";
      checkPassword(st, password);
    }
    st.lock = config;
    writeLockConfig(config);
    if (!config.enabled) st.mem.pin = null;
    st.mem.appLocked = false;
    st.mem.lastActivity = Date.now();
    return securityStatus(st);
  },

  async app_unlock(st, args) {
    await sleep(300);
    if (!st.data.vault.initialized) throw "Set a master password in the lockbox first.";
    checkPassword(st, args.password);
    appUnlock(st);
    return securityStatus(st);
  },

  app_unlock_pin(st, args) {
    if (st.mem.pin === null) throw "Quick unlock isn't set up. Use your master password.";
    if (args.pin !== st.mem.pin) {
      st.mem.wrongPins += 1;
      if (st.mem.wrongPins >= 5) {
        st.mem.pin = null;
        st.mem.wrongPins = 0;
        throw "Too many wrong PINs. Use your master password.";
      }
      throw `That PIN isn't right. ${5 - st.mem.wrongPins} tries left.`;
    }
    st.mem.wrongPins = 0;
    appUnlock(st);
    return securityStatus(st);
  },

  pin_set(st, args) {
    const pin = text(args, "pin");
    const length = [...pin].length;
    if (length < 4 || length > 12) throw "Use 4 to 12 characters for the PIN.";
    checkPassword(st, args.password);
    st.mem.pin = pin;
    st.mem.wrongPins = 0;
    return securityStatus(st);
  },

  pin_clear(st) {
    st.mem.pin = null;
    return securityStatus(st);
  },

  app_lock(st) {
    if (st.lock.enabled) st.mem.appLocked = true;
    st.mem.unlockedSince = null;
    return securityStatus(st);
  },

  app_touch(st) {
    if (!st.mem.appLocked) st.mem.lastActivity = Date.now();
    return null;
  },
};

