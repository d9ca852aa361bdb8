// Subscription arithmetic. The native side stores a subscription's data as it is
// given; every figure here is worked out in the page from local calendar dates,
// so renewals move by days and months and never by fixed millisecond steps.
import type { Item } from "../store/types";

export type Cycle = "weekly" | "monthly" | "quarterly" | "yearly" | "custom";
export type SubStatus = "active" | "paused" | "cancelled";

export const CYCLES: { id: Cycle; label: string }[] = [
  { id: "weekly", label: "Weekly" },
  { id: "monthly", label: "Monthly" },
  { id: "quarterly", label: "Every 3 months" },
  { id: "yearly", label: "Yearly" },
  { id: "custom", label: "Every N days" },
];

const MONTHS_PER_CYCLE: Partial<Record<string, number>> = { monthly: 1, quarterly: 3, yearly: 12 };
const SHORT: Record<string, string> = { weekly: "/wk", monthly: "/mo", quarterly: "/qtr", yearly: "/yr" };

export const BUILT_IN_RATES: Record<string, number> = {
  USD: 1, EUR: 0.92, GBP: 0.79, INR: 83, JPY: 150, CAD: 1.36, AUD: 1.53,
};

type Data = Record<string, unknown>;

export function amountOf(data: Data): number {
  const a = data.amount;
  return typeof a === "number" && Number.isFinite(a) ? a : 0;
}

export function currencyOf(data: Data): string {
  const c = typeof data.currency === "string" ? data.currency.trim() : "";
  return c ? c.toUpperCase() : "USD";
}

export function cycleOf(data: Data): string {
  return typeof data.cycle === "string" && data.cycle ? data.cycle : "monthly";
}

export function statusOf(data: Data): SubStatus | string {
  return typeof data.status === "string" && data.status ? data.status : "active";
}

export function isActive(item: Item): boolean {
  return statusOf(item.data) === "active";
}

export function everyDaysOf(data: Data): number {
  const n = data.everyDays;
  if (typeof n !== "number" || !Number.isFinite(n)) return 30;
  return Math.max(1, Math.round(n));
}

export function cycleShort(data: Data): string {
  const cycle = cycleOf(data);
  if (cycle === "custom") return `/${everyDaysOf(data)}d`;
  return SHORT[cycle] ?? "/mo";
}

export function cycleLabel(data: Data): string {
  const cycle = cycleOf(data);
  if (cycle === "custom") return `Every ${everyDaysOf(data)} days`;
  return CYCLES.find((c) => c.id === cycle)?.label ?? "Monthly";
}

// ---- calendar dates ------------------------------------------------------

export function midnight(time: number | Date = Date.now()): Date {
  const d = time instanceof Date ? time : new Date(time);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate());
}

export function addDays(date: Date, days: number): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

/** Whole calendar days from a to b, whatever the clocks did in between. */
export function calendarDays(a: Date, b: Date): number {
  const ua = Date.UTC(a.getFullYear(), a.getMonth(), a.getDate());
  const ub = Date.UTC(b.getFullYear(), b.getMonth(), b.getDate());
  return Math.round((ub - ua) / 86_400_000);
}

const DATE_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;

/** A date written YYYY-MM-DD as local midnight; none when it isn't a real day. */
export function parseDay(text: unknown): Date | null {
  if (typeof text !== "string") return null;
  const m = DATE_TEXT.exec(text.trim());
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]) - 1, Number(m[3])];
  const date = new Date(y, mo, d);
  if (date.getFullYear() !== y || date.getMonth() !== mo || date.getDate() !== d) return null;
  return date;
}

export function dayText(date: Date): string {
  const p = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${p(date.getMonth() + 1)}-${p(date.getDate())}`;
}

function addMonthsClamped(anchor: Date, months: number): Date {
  const target = new Date(anchor.getFullYear(), anchor.getMonth() + months, 1);
  const last = new Date(target.getFullYear(), target.getMonth() + 1, 0).getDate();
  return new Date(target.getFullYear(), target.getMonth(), Math.min(anchor.getDate(), last));
}

// ---- renewals ------------------------------------------------------------

export function nextRenewal(data: Data, day: Date = midnight()): Date | null {
  const anchor = parseDay(data.anchor);
  if (!anchor) return null;
  const from = midnight(day);
  if (anchor >= from) return anchor;
  const cycle = cycleOf(data);
  const k = MONTHS_PER_CYCLE[cycle];
  if (cycle === "weekly" || cycle === "custom") {
    const p = cycle === "weekly" ? 7 : everyDaysOf(data);
    const n = Math.ceil(calendarDays(anchor, from) / p);
    return addDays(anchor, n * p);
  }
  const step = k ?? 1;
  const m = (from.getFullYear() - anchor.getFullYear()) * 12 + (from.getMonth() - anchor.getMonth());
  let c = Math.max(0, Math.floor(m / step) - 1);
  let answer = addMonthsClamped(anchor, c * step);
  while (answer < from) {
    c += 1;
    answer = addMonthsClamped(anchor, c * step);
  }
  return answer;
}

export const MAX_RENEWALS = 60;

export function renewalsWithin(data: Data, days: number, day: Date = midnight()): Date[] {
  const from = midnight(day);
  const end = addDays(from, days);
  const out: Date[] = [];
  let next = nextRenewal(data, from);
  while (next && next < end && out.length < MAX_RENEWALS) {
    out.push(next);
    next = nextRenewal(data, addDays(next, 1));
  }
  return out;
}

export function daysUntil(date: Date, day: Date = midnight()): number {
  return calendarDays(midnight(day), midnight(date));
}

export function suggestedCancelBy(data: Data, day: Date = midnight()): string | null {
  const next = nextRenewal(data, day);
  return next ? dayText(addDays(next, -7)) : null;
}

// ---- words ---------------------------------------------------------------

export function whenText(days: number): string {
  if (days <= 0) return "today";
  if (days === 1) return "tomorrow";
  if (days < 14) return `in ${days} days`;
  if (days < 60) return `in ${Math.round(days / 7)} weeks`;
  return `in ${Math.round(days / 30)} months`;
}

export function dayPhrase(days: number): string {
  if (days < -1) return `${-days} days ago`;
  if (days === -1) return "yesterday";
  if (days === 0) return "today";
  if (days === 1) return "tomorrow";
  return `in ${days} days`;
}

// ---- money ---------------------------------------------------------------

export function monthlyAmount(data: Data): number {
  const a = amountOf(data);
  switch (cycleOf(data)) {
    case "weekly": return (a * 52) / 12;
    case "quarterly": return a / 3;
    case "yearly": return a / 12;
    case "custom": return (a * (365 / everyDaysOf(data))) / 12;
    default: return a;
  }
}

export type Rates = Record<string, number>;

/** The built-in rates with the settings' own on top; the dollar stays 1. */
export function fxRates(overrides: Record<string, unknown> | null | undefined): Rates {
  const rates: Rates = { ...BUILT_IN_RATES };
  for (const [key, value] of Object.entries(overrides ?? {})) {
    if (typeof value === "number" && Number.isFinite(value) && value > 0) rates[key.toUpperCase()] = value;
  }
  rates.USD = 1;
  return rates;
}

export function convert(amount: number, from: string, to: string, rates: Rates): number | null {
  const a = from.toUpperCase();
  const b = to.toUpperCase();
  if (a === b) return amount;
  const ra = rates[a];
  const rb = rates[b];
  if (ra === undefined || rb === undefined) return null;
  return (amount / ra) * rb;
}

export function displayCurrency(setting: string | undefined, local: string): string {
  return (setting?.trim() || local).toUpperCase();
}

export interface CurrencyRow {
  currency: string;
  monthly: number;
  converted: number | null;
}

export interface MonthlyTotals {
  rows: CurrencyRow[];
  perMonth: number;
  perYear: number;
  unconverted: string[];
  count: number;
}

export function monthlyTotals(subs: Item[], display: string, rates: Rates): MonthlyTotals {
  const sums = new Map<string, number>();
  let count = 0;
  for (const s of subs) {
    if (!isActive(s)) continue;
    count += 1;
    const c = currencyOf(s.data);
    sums.set(c, (sums.get(c) ?? 0) + monthlyAmount(s.data));
  }
  const rows = [...sums].map(([currency, monthly]) => ({
    currency, monthly, converted: convert(monthly, currency, display, rates),
  }));
  rows.sort((a, b) => (b.converted ?? b.monthly) - (a.converted ?? a.monthly));
  const perMonth = rows.reduce((t, r) => t + (r.converted ?? 0), 0);
  return {
    rows,
    perMonth,
    perYear: perMonth * 12,
    unconverted: rows.filter((r) => r.converted === null).map((r) => r.currency),
    count,
  };
}

export interface Charge {
  item: Item;
  date: Date;
  amount: number;
  currency: string;
  converted: number | null;
}

export interface MonthBucket {
  start: Date;
  label: string;
  total: number;
  charges: Charge[];
}

export function twelveMonths(subs: Item[], display: string, rates: Rates, day: Date = midnight()): MonthBucket[] {
  const today = midnight(day);
  const first = new Date(today.getFullYear(), today.getMonth(), 1);
  const buckets: MonthBucket[] = Array.from({ length: 12 }, (_, i) => {
    const start = new Date(first.getFullYear(), first.getMonth() + i, 1);
    return { start, label: start.toLocaleDateString(undefined, { month: "short" }), total: 0, charges: [] };
  });
  const window = calendarDays(today, new Date(first.getFullYear(), first.getMonth() + 12, 1));
  const monthIndex = (d: Date) => (d.getFullYear() - first.getFullYear()) * 12 + d.getMonth() - first.getMonth();
  for (const s of subs) {
    if (!isActive(s)) continue;
    const amount = amountOf(s.data);
    const currency = currencyOf(s.data);
    const converted = convert(amount, currency, display, rates);
    for (const date of renewalsWithin(s.data, window, today)) {
      const bucket = buckets[monthIndex(date)];
      if (!bucket) continue;
      bucket.total += converted ?? 0;
      bucket.charges.push({ item: s, date, amount, currency, converted });
    }
  }
  for (const b of buckets) b.charges.sort((x, y) => x.date.getTime() - y.date.getTime());
  return buckets;
}

export interface Renewal {
  item: Item;
  date: Date;
  days: number;
}

export interface RenewalWeek {
  week: number;
  label: string;
  from: Date;
  to: Date;
  renewals: Renewal[];
}

export function weekLabel(w: number): string {
  if (w === 0) return "This week";
  if (w === 1) return "Next week";
  return `In ${w} weeks`;
}

export function renewalWeeks(subs: Item[], days = 60, day: Date = midnight()): RenewalWeek[] {
  const today = midnight(day);
  const weeks = new Map<number, RenewalWeek>();
  for (const s of subs) {
    if (!isActive(s)) continue;
    for (const date of renewalsWithin(s.data, days, today)) {
      const d = daysUntil(date, today);
      const w = Math.floor(d / 7);
      let week = weeks.get(w);
      if (!week) {
        week = { week: w, label: weekLabel(w), from: addDays(today, 7 * w), to: addDays(today, 7 * w + 6), renewals: [] };
        weeks.set(w, week);
      }
      week.renewals.push({ item: s, date, days: d });
    }
  }
  const out = [...weeks.values()].sort((a, b) => a.week - b.week);
  for (const w of out) w.renewals.sort((a, b) => a.date.getTime() - b.date.getTime());
  return out;
}

export function cancelReminders(subs: Item[], limit = 7, day: Date = midnight()): Renewal[] {
  const out: Renewal[] = [];
  for (const s of subs) {
    if (!isActive(s)) continue;
    const date = parseDay(s.data.cancelBy);
    if (!date) continue;
    const days = daysUntil(date, day);
    if (days >= -3 && days <= limit) out.push({ item: s, date, days });
  }
  return out.sort((a, b) => a.days - b.days);
}

export interface Upcoming extends Renewal {
  amount: number;
  currency: string;
}

export interface HomeFigures {
  live: Item[];
  burn: { currency: string; monthly: number }[];
  upcoming: Upcoming[];
}

/** What the home shows of the money: the live subscriptions, their burn and what renews next. */
export function homeFigures(items: Item[], day: Date = midnight()): HomeFigures {
  const live = items.filter((it) => it.kind === "subscription" && !it.archived && isActive(it));
  const sums = new Map<string, number>();
  const upcoming: Upcoming[] = [];
  for (const s of live) {
    const c = typeof s.data.currency === "string" && s.data.currency ? s.data.currency : "USD";
    sums.set(c, (sums.get(c) ?? 0) + monthlyAmount(s.data));
    const date = nextRenewal(s.data, day);
    if (date) upcoming.push({ item: s, date, days: daysUntil(date, day), amount: amountOf(s.data), currency: currencyOf(s.data) });
  }
  const burn = [...sums].filter(([, v]) => v !== 0).map(([currency, monthly]) => ({ currency, monthly }))
    .sort((a, b) => b.monthly - a.monthly);
  upcoming.sort((a, b) => a.date.getTime() - b.date.getTime());
  return { live, burn, upcoming };
}
