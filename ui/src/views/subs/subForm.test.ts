import { describe, expect, it } from "vitest";
import { makeItem } from "../../test/makeItem";
import { currencyChoices, formValid, savedData, startForm, workingData } from "./subForm";
import { parseDay } from "../../money/subMaths";

const today = parseDay("2026-03-18")!;

describe("the subscription form", () => {
  it("starts a new one monthly, today, in the given currency", () => {
    expect(startForm(null, "eur", today)).toMatchObject({
      amount: "", currency: "EUR", cycle: "monthly", everyDays: "30", anchor: "2026-03-18", status: "active",
    });
  });

  it.each<[string, string, boolean]>([
    ["Netflix", "12.5", true],
    ["Netflix", "12,5", true],
    ["Netflix", "1,2.3.4", false],
    ["Netflix", "twelve", false],
    ["Netflix", "", false],
    ["  ", "12", false],
    ["Free", "0", true],
  ])("%j at %j is valid: %s", (name, amount, want) => {
    expect(formValid({ ...startForm(null, "USD", today), name, amount })).toBe(want);
  });

  it.each<[string, number]>([
    ["9,99", 9.99], ["9.99", 9.99], ["1.234,50", 1234.5], ["1,234.50", 1234.5], ["1,234,567", 1234567], [" 12 ", 12],
  ])("the amount %j reads as %d", (amount, want) => {
    expect(workingData({ ...startForm(null, "USD", today), amount }).amount).toBe(want);
  });

  it.each<[string, number]>([["abc", 30], ["0", 30], ["14", 14]])("every %j days reads as %d", (typed, want) => {
    expect(workingData({ ...startForm(null, "USD", today), everyDays: typed }).everyDays).toBe(want);
  });

  it("sends a cleared or unreadable cancel-by date as null, and a real one as written", () => {
    const item = makeItem({ kind: "subscription", data: { amount: 9, cancelBy: "2026-03-20", url: " https://x.test " } });
    const form = startForm(item, "USD", today);
    expect(savedData(form)).toMatchObject({ cancelBy: "2026-03-20", url: "https://x.test", amount: 9 });
    expect(savedData({ ...form, cancelBy: "" }).cancelBy).toBeNull();
    expect(savedData({ ...form, cancelBy: "2026-02-31" }).cancelBy).toBeNull();
  });

  it("offers a stored currency outside the ten first, without repeats", () => {
    expect(currencyChoices("SEK")).toEqual(["SEK", "USD", "EUR", "GBP", "INR", "JPY", "CAD", "AUD", "SGD", "AED", "CHF"]);
    expect(currencyChoices("EUR")[0]).toBe("EUR");
    expect(currencyChoices("EUR")).toHaveLength(10);
  });
});
