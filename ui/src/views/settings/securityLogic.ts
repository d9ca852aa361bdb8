// The security pane's rules: which changes need the master password, the prompts they ask with,
// the idle choices and the PIN checks.
import type { LockConfig } from "../../store/types";

/** Changes that touch keys: the native side wants the master password for these. */
export const GUARDED_KEYS: readonly (keyof LockConfig)[] = ["enabled", "rememberDevice", "encryptData"];

export function isGuarded(key: keyof LockConfig): boolean {
  return GUARDED_KEYS.includes(key);
}

export interface PromptText {
  title: string;
  lede: string;
  confirm: string;
}

/** What the password prompt says for a guarded change to `next`, seen from `current`. */
export function guardedPrompt(key: keyof LockConfig, on: boolean, current: LockConfig): PromptText {
  switch (key) {
    case "enabled":
      return on
        ? { title: "Turn on app lock", lede: "Vesk will ask for your master password every time it opens.", confirm: "Turn on" }
        : {
            title: "Turn off app lock",
            lede: current.encryptData
              ? "Your data will be decrypted and stored normally again."
              : "Vesk will open without a password.",
            confirm: "Turn off",
          };
    case "rememberDevice":
      return on
        ? { title: "Remember this device", lede: "Anyone signed in as you on this computer will be able to open Vesk.", confirm: "Remember" }
        : { title: "Forget this device", lede: "Vesk will ask for the password again next time it opens.", confirm: "Forget" };
    default:
      return on
        ? {
            title: "Encrypt everything",
            lede: "Every item will be sealed with XChaCha20-Poly1305 under a key only your master password opens. Forget the password and it's gone for good.",
            confirm: "Encrypt",
          }
        : {
            title: "Stop encrypting everything",
            lede: "Items will be decrypted and stored normally again. Lockbox entries stay encrypted either way.",
            confirm: "Decrypt",
          };
  }
}

export const PIN_PROMPT: PromptText = {
  title: "Quick unlock PIN",
  lede: "Unlock Vesk with a short PIN until it restarts.",
  confirm: "Set PIN",
};

/** "Lock when idle" choices in minutes; 0 is never. */
export const IDLE_MINUTES = [1, 5, 10, 15, 30, 60, 120, 0] as const;

const plural = (n: number, word: string) => `${n} ${word}${n > 1 ? "s" : ""}`;

/** 5 → "5 minutes", 60 → "1 hour", 120 → "2 hours", 0 → "Never". */
export function idleLabel(minutes: number): string {
  if (minutes <= 0) return "Never";
  if (minutes >= 60 && minutes % 60 === 0) return plural(minutes / 60, "hour");
  return plural(minutes, "minute");
}

/** The choices to offer: the fixed ones, plus a stored value outside them so the select can show it; "Never" last. */
export function choicesWith(fixed: readonly number[], current: number): number[] {
  const timed = fixed.filter((m) => m > 0);
  if (current > 0 && !timed.includes(current)) timed.push(current);
  timed.sort((a, b) => a - b);
  return fixed.includes(0) || current <= 0 ? [...timed, 0] : timed;
}

export interface PromptFields {
  busy: boolean;
  password: string;
  pinMode: boolean;
  pin: string;
  again: string;
}

/** The confirm button is off while busy, without a password, or in PIN mode with a PIN field empty. */
export function promptBlocked(f: PromptFields): boolean {
  return f.busy || f.password === "" || (f.pinMode && (f.pin === "" || f.again === ""));
}

/** The sentence that stops a PIN prompt before the native side is asked, or null. */
export function pinProblem(pin: string, again: string): string | null {
  return pin === again ? null : "The two PINs don't match.";
}

/** The configuration with one key changed. */
export function withChange<K extends keyof LockConfig>(config: LockConfig, key: K, value: LockConfig[K]): LockConfig {
  return { ...config, [key]: value };
}

export function captureHint(platform: string): string {
  return platform === "windows"
    ? "Vesk's windows show up black in screen captures and shares."
    : "Only Windows supports this; it has no effect here.";
}

export function rememberHint(platform: string): string {
  const store = platform === "windows" ? "Windows Credential Manager" : "your system keyring";
  return `Keeps the key in ${store}, so Vesk opens without a password while you're signed in to this computer. The lockbox still needs its password.`;
}
