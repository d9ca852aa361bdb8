// Times as the views show them. Dates and clock times use the browser's locale.

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

type When = number | Date;

function asDate(t: When): Date {
  return t instanceof Date ? t : new Date(t);
}

export function startOfDay(date: When = new Date()): Date {
  const d = asDate(date);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate());
}

function daysBefore(midnight: Date, days: number): number {
  return new Date(midnight.getFullYear(), midnight.getMonth(), midnight.getDate() - days).getTime();
}

export function shortDate(time: When, now: When = Date.now()): string {
  const d = asDate(time);
  const sameYear = d.getFullYear() === asDate(now).getFullYear();
  return d.toLocaleDateString(undefined, {
    day: "numeric",
    month: "short",
    ...(sameYear ? {} : { year: "numeric" }),
  });
}

export function relativeTime(time: number | null | undefined, now: number = Date.now()): string {
  if (!time) return "never";
  const d = now - time;
  if (d < 45_000) return "just now";
  if (d < HOUR) return `${Math.max(1, Math.round(d / MINUTE))}m ago`;
  if (d < DAY) return `${Math.round(d / HOUR)}h ago`;
  const days = Math.round((startOfDay(now).getTime() - startOfDay(time).getTime()) / DAY);
  if (days <= 1) return "yesterday";
  if (days < 7) return `${days}d ago`;
  return shortDate(time, now);
}

export function shortAge(time: number | null | undefined, now: number = Date.now()): string {
  if (!time) return "";
  const d = Math.max(0, now - time);
  if (d < HOUR) return `${Math.max(1, Math.round(d / MINUTE))}m`;
  if (d < DAY) return `${Math.round(d / HOUR)}h`;
  if (d < 14 * DAY) return `${Math.round(d / DAY)}d`;
  return `${Math.round(d / (7 * DAY))}w`;
}

export function longDate(date: When = new Date()): string {
  return asDate(date).toLocaleDateString(undefined, { weekday: "long", day: "numeric", month: "long" });
}

export function clockTime(time: When): string {
  return asDate(time).toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" });
}

export function dayGroup(time: When, now: When = Date.now()): string {
  const t = asDate(time).getTime();
  const m = startOfDay(now);
  if (t >= m.getTime()) return "Today";
  if (t >= daysBefore(m, 1)) return "Yesterday";
  if (t >= daysBefore(m, 6)) return "This week";
  const d = asDate(time);
  const n = asDate(now);
  if (d.getFullYear() === n.getFullYear() && d.getMonth() === n.getMonth()) return "Earlier this month";
  return d.toLocaleDateString(undefined, {
    month: "long",
    ...(d.getFullYear() === n.getFullYear() ? {} : { year: "numeric" }),
  });
}

export function greeting(date: When = new Date()): string {
  const hour = asDate(date).getHours();
  if (hour < 5) return "Burning the midnight oil.";
  if (hour < 12) return "Good morning.";
  if (hour < 17) return "Good afternoon.";
  return "Good evening.";
}

export interface Greeting {
  /** The greeting; with a name, without its full stop. */
  text: string;
  name: string | null;
}

export function greetingFor(time: number | Date, name: string): Greeting {
  const text = greeting(time);
  const who = name.trim();
  return who ? { text: text.replace(/\.$/, ""), name: who } : { text, name: null };
}

export function greetingLine(g: Greeting): string {
  return g.name ? `${g.text}, ${g.name}.` : g.text;
}
