// The everyday pane's rules: the edit rule for text settings, the currency field and the exchange rates.
import type { Settings } from "../../store/types";
import { BUILT_IN_RATES } from "../../money/subMaths";

export const CURRENCY_LENGTH = 3;

/** The currency field as typed: upper-cased and at most three characters. */
export function currencyTyped(text: string): string {
  return [...text.toUpperCase()].slice(0, CURRENCY_LENGTH).join("");
}

/** Every currency with a built-in rate, except the dollar the rates are counted in. */
export const RATE_CURRENCIES: readonly string[] = Object.keys(BUILT_IN_RATES).filter((c) => c !== "USD");

export function builtInRate(code: string): number {
  return BUILT_IN_RATES[code] ?? 1;
}

/** A typed rate ("0,85" reads as 0.85); null when blank, not a number, or not above 0. */
export function parseRate(text: string): number | null {
  const clean = text.trim().replace(/,/g, ".");
  if (clean === "") return null;
  const n = Number(clean);
  return Number.isFinite(n) && n > 0 ? n : null;
}

export type RateMap = Settings["fxRates"];

/** The map after leaving one currency's field: a valid rate is its override, anything else removes it. */
export function ratesAfter(map: RateMap, code: string, text: string): RateMap {
  const next: RateMap = { ...map };
  const rate = parseRate(text);
  if (rate === null) delete next[code];
  else next[code] = rate;
  return next;
}

export function sameRates(a: RateMap, b: RateMap): boolean {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const k of keys) if (a[k] !== b[k]) return false;
  return true;
}

/** The override a currency's field shows ("" when it uses the built-in rate). */
export function rateText(map: RateMap, code: string): string {
  const v = map[code];
  return typeof v === "number" && Number.isFinite(v) && v > 0 ? String(v) : "";
}

export function hasOverrides(map: RateMap): boolean {
  return Object.values(map).some((v) => typeof v === "number" && Number.isFinite(v) && v > 0);
}

/** The keys that work anywhere in the app; a range is two combinations. */
export const APP_KEYS: ReadonlyArray<{ keys: string[]; to?: string[]; does: string }> = [
  { keys: ["Ctrl", "K"], does: "Find anything, or type > for actions only" },
  { keys: ["Ctrl", "N"], does: "New note" },
  { keys: ["Ctrl", "E"], does: "Switch a note between writing and reading" },
  { keys: ["Ctrl", "S"], does: "Save a memory or skill file" },
  { keys: ["Ctrl", "1"], to: ["Ctrl", "7"], does: "Today, Projects, Notes, Folders, Lockbox, Subscriptions, Claude" },
  { keys: ["Ctrl", "Shift", "L"], does: "Lock the lockbox" },
  { keys: ["Alt", "←"], does: "Back" },
  { keys: ["Ctrl", ","], does: "Settings" },
  { keys: ["Ctrl", "Shift", "0"], does: "Turn off custom CSS, if it has hidden the interface" },
];
