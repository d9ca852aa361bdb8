// The backup pane's rules, apart from React: names, limits, texts and the order of its commands.
import { baseName } from "../../format/paths";
import { middleCut } from "../../format/text";
import type { Settings } from "../../store/types";

export type Every = "change" | "hour" | "day";

export const EVERY_CHOICES: ReadonlyArray<{ id: Every; name: string; hint: string }> = [
  { id: "change", name: "After every change", hint: "A minute or so after something changes." },
  { id: "hour", name: "Hourly", hint: "At most one copy an hour, and only if something changed." },
  { id: "day", name: "Daily", hint: "At most one copy a day, and only if something changed." },
];

/** The stored choice; anything else reads as the first. */
export function everyChoice(stored: unknown): (typeof EVERY_CHOICES)[number] {
  return EVERY_CHOICES.find((c) => c.id === stored) ?? EVERY_CHOICES[0]!;
}

export const KEEP_MIN = 1;
export const KEEP_MAX = 200;

/** What a typed "Keep" saves: rounded, 1 for no number or 0, within 1 to 200. */
export function clampKeep(typed: string | number): number {
  const n = typeof typed === "number" ? typed : typed.trim() === "" ? NaN : Number(typed);
  if (!Number.isFinite(n) || n === 0) return KEEP_MIN;
  return Math.min(KEEP_MAX, Math.max(KEEP_MIN, Math.round(n)));
}

/** What the Keep field shows: the typed text while it is what was saved (or still empty), else the saved number. */
export function keepShown(typed: string | null, saved: number): string {
  if (typed === null) return String(saved);
  if (typed.trim() === "" || Number(typed) === saved) return typed;
  return String(saved);
}

/** "vesk-export-YYYYMMDD-HHMM.veskbk" in local time: never the automatic copies' own name, which
 * their pruning may delete when an export lands in the copies folder. */
export function defaultBackupName(now: Date = new Date()): string {
  const two = (n: number) => String(n).padStart(2, "0");
  const day = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}`;
  return `vesk-export-${day}-${two(now.getHours())}${two(now.getMinutes())}.veskbk`;
}

export const SEAL_MIN_LENGTH = 8;

/** Why the sealing form can't be sent, or null when it can. */
export function sealFormError(password: string, again: string): string | null {
  if (password.length < SEAL_MIN_LENGTH) return "Use at least 8 characters.";
  if (password !== again) return "The two passwords don't match.";
  return null;
}

export function folderHint(folder: string | null): string {
  return folder ? middleCut(folder, 72) : "Off. No copies are kept until you choose a folder.";
}

export function copiesHint(keep: number, folder: string | null): string {
  return folder ? `The last ${keep} in ${baseName(folder)}.` : "Choose a folder above to start keeping copies.";
}

export function exportHint(password: string): string {
  return password !== ""
    ? "Sealed with the password above."
    : "Plain: notes and projects are readable by anyone with the file.";
}

export function sealHint(sealed: boolean): string {
  return sealed
    ? "On. The password lives in this computer's keychain, not in Vesk's database."
    : "Copies in the folder are plain unless you set a password. It's kept in this computer's keychain.";
}

export function restoreQuestion(path: string): { title: string; body: string; confirm: string; danger: true } {
  return {
    title: "Restore this backup?",
    body: `Everything in Vesk is replaced by what's in ${baseName(path)}. The database as it is now stays next to it as vesk.db.bak, and the lockbox locks.`,
    confirm: "Restore",
    danger: true,
  };
}

/** A settings folder as the pane treats it: blank is none. */
export function backupFolderOf(settings: Pick<Settings, "backupFolder">): string | null {
  const f = settings.backupFolder;
  return typeof f === "string" && f.trim() !== "" ? f : null;
}

/** The store's command runner: runs the work, toasts the message or the error, says whether it worked. */
export type Run = (work: () => Promise<unknown>, message?: string) => Promise<boolean>;

/** An empty password field means a plain backup: the command gets null. */
export function passwordOrNull(password: string): string | null {
  return password === "" ? null : password;
}

export function exportBackup(
  path: string, password: string,
  calls: { run: Run; send: (path: string, password: string | null) => Promise<unknown> },
): Promise<boolean> {
  const sealed = passwordOrNull(password);
  return calls.run(() => calls.send(path, sealed), sealed === null ? "Backup saved." : "Sealed backup saved.");
}

/** Asks first; a "no" sends nothing. */
export async function restoreBackup(
  path: string, password: string,
  calls: {
    confirm: (q: ReturnType<typeof restoreQuestion>) => Promise<boolean>;
    run: Run; send: (path: string, password: string | null) => Promise<unknown>;
  },
): Promise<boolean> {
  if (!(await calls.confirm(restoreQuestion(path)))) return false;
  return calls.run(() => calls.send(path, passwordOrNull(password)), "Backup restored.");
}

export const SEALED_TOAST = "Copies are sealed from now on.";
export const UNSEALED_TOAST = "New copies are plain again. Older sealed ones still need their password.";

/** Puts the password in the keychain, then turns the flag on; a failed step stops there (each toasts its own error). */
export async function sealCopies(
  password: string,
  calls: { run: Run; setPassword: (password: string | null) => Promise<unknown>; saveFlag: (on: boolean) => Promise<boolean>; toast: (text: string) => void },
): Promise<boolean> {
  if (!(await calls.run(() => calls.setPassword(password)))) return false;
  if (!(await calls.saveFlag(true))) return false;
  calls.toast(SEALED_TOAST);
  return true;
}

/**
 * Turns the flag off before the password goes: were it the other way round, a failed save would
 * leave copies marked sealed with no password to seal them, and automatic copies would stop.
 */
export async function unsealCopies(
  calls: { run: Run; setPassword: (password: string | null) => Promise<unknown>; saveFlag: (on: boolean) => Promise<boolean> },
): Promise<boolean> {
  if (!(await calls.saveFlag(false))) return false;
  return calls.run(() => calls.setPassword(null), UNSEALED_TOAST);
}
