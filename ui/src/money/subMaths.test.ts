import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeItem } from "../test/makeItem";
import {
  cancelReminders, convert, dayPhrase, dayText, fxRates, homeFigures, monthlyAmount, monthlyTotals,
  nextRenewal, parseDay, renewalWeeks, renewalsWithin, suggestedCancelBy, twelveMonths, whenText,
} from "./subMaths";

// The run pins TZ=UTC and en-US; the day is always given.
const day = (text: string) => parseDay(text)!;
const next = (data: Record<string, unknown>, on: string) => {
  const d = nextRenewal(data, day(on));
  return d ? dayText(d) : null;
};
const sub = (data: Record<string, unknown>, title = "Sub") => makeItem({ kind: "subscription", title, data });

describe("nextRenewal", () => {
  it.each<[string, Record<string, unknown>, string, string | null]>([
    ["monthly from 31 Jan, in February", { cycle: "monthly", anchor: "2026-01-31" }, "2026-02-01", "2026-02-28"],
    ["monthly from 31 Jan, leap February", { cycle: "monthly", anchor: "2028-01-31" }, "2028-02-01", "2028-02-29"],
    ["monthly from 31 Jan, back on the 31st in March", { cycle: "monthly", anchor: "2026-01-31" }, "2026-03-01", "2026-03-31"],
    ["monthly from 31 Jan, 30 April", { cycle: "monthly", anchor: "2026-01-31" }, "2026-04-01", "2026-04-30"],
    ["missing cycle is monthly", { anchor: "2026-01-15" }, "2026-03-16", "2026-04-15"],
    ["quarterly", { cycle: "quarterly", anchor: "2025-11-30" }, "2026-03-01", "2026-05-30"],
    ["yearly from three years back, still to come", { cycle: "yearly", anchor: "2023-06-10" }, "2026-03-18", "2026-06-10"],
    ["yearly from three years back, already past", { cycle: "yearly", anchor: "2023-02-10" }, "2026-03-18", "2027-02-10"],
    ["yearly on its own day", { cycle: "yearly", anchor: "2023-03-18" }, "2026-03-18", "2026-03-18"],
    ["yearly from 29 Feb", { cycle: "yearly", anchor: "2024-02-29" }, "2026-01-01", "2026-02-28"],
    ["weekly from 10 days back", { cycle: "weekly", anchor: "2026-03-08" }, "2026-03-18", "2026-03-22"],
    ["weekly from today", { cycle: "weekly", anchor: "2026-03-18" }, "2026-03-18", "2026-03-18"],
    ["an anchor ahead is itself", { cycle: "monthly", anchor: "2026-09-01" }, "2026-03-18", "2026-09-01"],
    ["custom 0 is daily", { cycle: "custom", everyDays: 0, anchor: "2026-03-01" }, "2026-03-18", "2026-03-18"],
    ["custom -5 is daily", { cycle: "custom", everyDays: -5, anchor: "2026-03-01" }, "2026-03-18", "2026-03-18"],
    ["custom missing is 30", { cycle: "custom", anchor: "2026-03-01" }, "2026-03-18", "2026-03-31"],
    ["custom 10", { cycle: "custom", everyDays: 10, anchor: "2026-03-01" }, "2026-03-18", "2026-03-21"],
    ["no anchor", { cycle: "monthly" }, "2026-03-18", null],
    ["an unreadable anchor", { anchor: "18/03/2026" }, "2026-03-18", null],
    ["a day that doesn't exist", { anchor: "2026-02-30" }, "2026-03-18", null],
  ])("%s", (_, data, on, want) => {
    expect(next(data, on)).toBe(want);
  });
});

describe("renewalsWithin", () => {
  it("lists each date before the window's end", () => {
    const dates = renewalsWithin({ cycle: "monthly", anchor: "2026-01-31" }, 100, day("2026-02-01")).map(dayText);
    expect(dates).toEqual(["2026-02-28", "2026-03-31", "2026-04-30"]);
  });
  it("stops at 60 dates for a daily cycle", () => {
    expect(renewalsWithin({ cycle: "custom", everyDays: 1, anchor: "2026-01-01" }, 400, day("2026-03-18"))).toHaveLength(60);
  });
  it("keeps a date on the window's last day out", () => {
    expect(renewalsWithin({ cycle: "weekly", anchor: "2026-03-18" }, 7, day("2026-03-18")).map(dayText)).toEqual(["2026-03-18"]);
  });
});

describe("calendar days across a clock change in Europe/Berlin", () => {
  const saved = process.env.TZ;
  beforeAll(() => { process.env.TZ = "Europe/Berlin"; });
  afterAll(() => { process.env.TZ = saved; });
  it("moves weekly renewals by whole days over the spring change", () => {
    expect(new Date(2026, 2, 29, 12).getTimezoneOffset()).toBe(-120);
    const dates = renewalsWithin({ cycle: "weekly", anchor: "2026-03-25" }, 14, day("2026-03-25")).map(dayText);
    expect(dates).toEqual(["2026-03-25", "2026-04-01"]);
    expect(next({ cycle: "custom", everyDays: 1, anchor: "2026-03-28" }, "2026-03-30")).toBe("2026-03-30");
  });
  it("counts days until over the autumn change", () => {
    const from = day("2026-10-24");
    expect(renewalWeeks([sub({ cycle: "custom", everyDays: 3, anchor: "2026-10-24" })], 7, from)
      .flatMap((w) => w.renewals.map((r) => r.days))).toEqual([0, 3, 6]);
  });
});

describe("monthlyAmount", () => {
  it.each<[Record<string, unknown>, number]>([
    [{ amount: 12, cycle: "weekly" }, 52],
    [{ amount: 20 }, 20],
    [{ amount: 30, cycle: "quarterly" }, 10],
    [{ amount: 120, cycle: "yearly" }, 10],
    [{ amount: 73, cycle: "custom", everyDays: 365 }, 73 / 12],
    [{ amount: 10, cycle: "custom" }, (10 * (365 / 30)) / 12],
    [{ amount: "12", cycle: "monthly" }, 0],
    [{ amount: 9, cycle: "fortnightly" }, 9],
  ])("%j → %d", (data, want) => {
    expect(monthlyAmount(data)).toBeCloseTo(want, 9);
  });
});

describe("convert and fxRates", () => {
  const rates = fxRates({ usd: 2, chf: 0.9, eur: -1, gbp: "x" as unknown as number, jpy: null });
  it("takes valid overrides upper-cased and keeps the dollar at 1", () => {
    expect(rates).toMatchObject({ USD: 1, CHF: 0.9, EUR: 0.92, GBP: 0.79, JPY: 150 });
  });
  it.each<[number, string, string, number | null]>([
    [10, "usd", "USD", 10],
    [10, "XYZ", "xyz", 10],
    [9, "CHF", "USD", 10],
    [150, "JPY", "EUR", 0.92],
    [5, "SEK", "USD", null],
    [5, "USD", "SEK", null],
  ])("%d %s → %s", (amount, from, to, want) => {
    const got = convert(amount, from, to, rates);
    if (want === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(want, 9);
  });
});

describe("monthlyTotals", () => {
  it("leaves a currency without a rate out of the total and names it", () => {
    const subs = [
      sub({ amount: 20, currency: "usd" }),
      sub({ amount: 120, currency: "EUR", cycle: "yearly" }),
      sub({ amount: 15, currency: "CHF" }),
      sub({ amount: 99, status: "paused" }),
    ];
    const t = monthlyTotals(subs, "USD", fxRates({}));
    expect(t.count).toBe(3);
    expect(t.rows.map((r) => r.currency)).toEqual(["USD", "CHF", "EUR"]);
    expect(t.rows.find((r) => r.currency === "CHF")?.converted).toBeNull();
    expect(t.unconverted).toEqual(["CHF"]);
    expect(t.perMonth).toBeCloseTo(20 + 10 / 0.92, 9);
    expect(t.perYear).toBeCloseTo(12 * t.perMonth, 9);
  });
});

describe("twelveMonths", () => {
  const today = day("2026-03-18");
  it("puts each charge in its month and skips this month's past days", () => {
    const subs = [
      sub({ amount: 10, cycle: "monthly", anchor: "2026-01-05" }, "Early"),
      sub({ amount: 10, cycle: "monthly", anchor: "2026-01-20" }, "Late"),
      sub({ amount: 120, cycle: "yearly", anchor: "2024-07-01", currency: "EUR" }, "Yearly"),
      sub({ amount: 5, cycle: "monthly", anchor: "2026-01-01", status: "cancelled" }, "Gone"),
    ];
    const months = twelveMonths(subs, "USD", fxRates({}), today);
    expect(months.map((m) => m.label)).toEqual(
      ["Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan", "Feb"]);
    expect(months[0].charges.map((c) => c.item.title)).toEqual(["Late"]);
    expect(months[1].charges.map((c) => c.item.title)).toEqual(["Early", "Late"]);
    expect(months[4].total).toBeCloseTo(20 + 120 / 0.92, 9);
    expect(months[11].charges).toHaveLength(2);
  });
  it("counts at most 60 charges for a daily cycle and 0 for a currency without rate", () => {
    const months = twelveMonths([sub({ amount: 1, cycle: "custom", everyDays: 1, anchor: "2026-03-18", currency: "SEK" })],
      "USD", fxRates({}), today);
    expect(months.reduce((n, m) => n + m.charges.length, 0)).toBe(60);
    expect(months.every((m) => m.total === 0)).toBe(true);
  });
});

describe("renewalWeeks", () => {
  it("groups renewals in 60 days by week from today", () => {
    const weeks = renewalWeeks([
      sub({ cycle: "monthly", anchor: "2026-01-20" }, "A"),
      sub({ cycle: "weekly", anchor: "2026-03-18" }, "W"),
      sub({ cycle: "monthly", anchor: "2026-01-20", status: "paused" }, "P"),
    ], 60, day("2026-03-18"));
    expect(weeks[0]).toMatchObject({ label: "This week" });
    expect(weeks[0].renewals.map((r) => [r.item.title, r.days])).toEqual([["W", 0], ["A", 2]]);
    expect(weeks[1].label).toBe("Next week");
    expect(dayText(weeks[1].from)).toBe("2026-03-25");
    expect(dayText(weeks[1].to)).toBe("2026-03-31");
    expect(weeks[2].label).toBe("In 2 weeks");
    expect(weeks.flatMap((w) => w.renewals).filter((r) => r.item.title === "A")).toHaveLength(2);
  });
});

describe("cancelReminders", () => {
  it("keeps from three days past to the limit, soonest first", () => {
    const list = cancelReminders([
      sub({ cancelBy: "2026-03-14" }, "four past"),
      sub({ cancelBy: "2026-03-15" }, "three past"),
      sub({ cancelBy: "2026-03-25" }, "in seven"),
      sub({ cancelBy: "2026-03-26" }, "in eight"),
      sub({ cancelBy: "2026-03-19" }, "tomorrow"),
      sub({ cancelBy: null }, "cleared"),
      sub({ cancelBy: "2026-03-19", status: "cancelled" }, "stopped"),
    ], 7, day("2026-03-18"));
    expect(list.map((r) => [r.item.title, r.days])).toEqual([["three past", -3], ["tomorrow", 1], ["in seven", 7]]);
    expect(`window closed ${dayPhrase(list[0].days)}`).toBe("window closed 3 days ago");
  });
});

describe("words", () => {
  it.each<[number, string]>([
    [-2, "today"], [0, "today"], [1, "tomorrow"], [13, "in 13 days"], [14, "in 2 weeks"],
    [59, "in 8 weeks"], [60, "in 2 months"], [200, "in 7 months"],
  ])("whenText(%d) = %s", (d, want) => expect(whenText(d)).toBe(want));
  it.each<[number, string]>([
    [-5, "5 days ago"], [-1, "yesterday"], [0, "today"], [1, "tomorrow"], [4, "in 4 days"],
  ])("dayPhrase(%d) = %s", (d, want) => expect(dayPhrase(d)).toBe(want));
});

describe("suggestedCancelBy", () => {
  it.each<[Record<string, unknown>, string | null]>([
    [{ cycle: "yearly", anchor: "2020-04-10" }, "2026-04-03"],
    [{ cycle: "monthly", anchor: "2026-03-20" }, "2026-03-13"],
    [{ cycle: "monthly" }, null],
  ])("%j → %s", (data, want) => expect(suggestedCancelBy(data, day("2026-03-18"))).toBe(want));
});

describe("homeFigures", () => {
  it("sums live, unarchived ones per stored currency and lists renewals by date", () => {
    const f = homeFigures([
      sub({ amount: 20, anchor: "2026-03-30" }, "B"),
      sub({ amount: 12, currency: "EUR", cycle: "yearly", anchor: "2026-03-20" }, "A"),
      sub({ amount: 0, currency: "GBP", anchor: "2026-03-19" }, "Free"),
      makeItem({ kind: "subscription", archived: true, data: { amount: 50 } }),
      sub({ amount: 50, status: "paused" }),
    ], day("2026-03-18"));
    expect(f.burn).toEqual([{ currency: "USD", monthly: 20 }, { currency: "EUR", monthly: 1 }]);
    expect(f.upcoming.map((u) => [u.item.title, u.days])).toEqual([["Free", 1], ["A", 2], ["B", 12]]);
  });
});
