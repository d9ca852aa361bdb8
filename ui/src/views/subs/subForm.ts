// The subscription editor's form: start values, what it reads as, and what a save writes.
import type { Item } from "../../store/types";
import { currencyOf, cycleOf, dayText, midnight, parseDay, statusOf } from "../../money/subMaths";

export interface SubForm {
  name: string;
  amount: string;
  currency: string;
  cycle: string;
  everyDays: string;
  anchor: string;
  status: string;
  category: string;
  url: string;
  method: string;
  cancelBy: string;
  notes: string;
}

const CURRENCIES = ["USD", "EUR", "GBP", "INR", "JPY", "CAD", "AUD", "SGD", "AED", "CHF"];

export function currencyChoices(current: string): string[] {
  return [...new Set([current, ...CURRENCIES].filter(Boolean))];
}

const text = (v: unknown) => (typeof v === "string" ? v : "");
const numberText = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? String(v) : "");

export function startForm(item: Item | null, defaultCurrency: string, day: Date = midnight()): SubForm {
  if (!item) {
    return {
      name: "", amount: "", currency: defaultCurrency.toUpperCase(), cycle: "monthly", everyDays: "30",
      anchor: dayText(day), status: "active", category: "", url: "", method: "", cancelBy: "", notes: "",
    };
  }
  const d = item.data;
  return {
    name: item.title,
    amount: numberText(d.amount),
    currency: currencyOf(d),
    cycle: cycleOf(d),
    everyDays: numberText(d.everyDays) || "30",
    anchor: text(d.anchor),
    status: statusOf(d),
    category: text(d.category),
    url: text(d.url),
    method: text(d.method),
    cancelBy: text(d.cancelBy),
    notes: item.body,
  };
}

/**
 * A typed amount, with a decimal point or a decimal comma ("9,99"): of "." and "," the last one
 * is the decimal mark and the other groups thousands ("1.234,50", "1,234.50"); several commas
 * alone group thousands ("1,234,567").
 */
export function readNumber(typed: string): number | null {
  let t = typed.trim();
  if (t === "") return null;
  const comma = t.lastIndexOf(",");
  const dot = t.lastIndexOf(".");
  if (comma >= 0 && dot >= 0) {
    t = comma > dot ? t.replace(/\./g, "").replace(",", ".") : t.replace(/,/g, "");
  } else if (comma >= 0) {
    t = t.indexOf(",") === comma ? t.replace(",", ".") : t.replace(/,/g, "");
  }
  if (!/^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(t)) return null;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
}

export function workingData(form: SubForm): Record<string, unknown> {
  const every = readNumber(form.everyDays);
  return {
    amount: readNumber(form.amount) ?? 0,
    currency: form.currency,
    cycle: form.cycle,
    everyDays: every === null || every === 0 ? 30 : every,
    anchor: form.anchor,
    status: form.status,
  };
}

export function formValid(form: SubForm): boolean {
  return form.name.trim() !== "" && readNumber(form.amount) !== null;
}

/**
 * The data a save writes. A cleared or unreadable cancel-by date is sent as null:
 * the native side merges keys into the stored data and never drops one.
 */
export function savedData(form: SubForm): Record<string, unknown> {
  return {
    ...workingData(form),
    category: form.category.trim(),
    url: form.url.trim(),
    method: form.method.trim(),
    cancelBy: parseDay(form.cancelBy) ? form.cancelBy.trim() : null,
  };
}
