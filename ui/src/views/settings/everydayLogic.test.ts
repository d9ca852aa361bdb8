import { describe, expect, it } from "vitest";
import {
  currencyTyped, hasOverrides, parseRate, RATE_CURRENCIES, rateText, ratesAfter, sameRates,
} from "./everydayLogic";

describe("the currency field", () => {
  it.each([["eur", "EUR"], ["inr", "INR"], ["gbpx", "GBP"], ["", ""], ["Eu", "EU"]])("%s is shown as %s", (typed, shown) => {
    expect(currencyTyped(typed)).toBe(shown);
  });
});

describe("exchange rates", () => {
  it("has a field for every built-in currency but the dollar", () => {
    expect(RATE_CURRENCIES).toEqual(["EUR", "GBP", "INR", "JPY", "CAD", "AUD"]);
  });

  it.each([
    ["0,85", 0.85], ["0.85", 0.85], [" 83 ", 83], ["1e2", 100],
    ["0", null], ["", null], ["  ", null], ["-1", null], ["abc", null], ["Infinity", null], ["1,2,3", null],
  ])("%j reads as %s", (text, rate) => expect(parseRate(text)).toBe(rate));

  it("sets, replaces and removes one override", () => {
    expect(ratesAfter({}, "EUR", "0,85")).toEqual({ EUR: 0.85 });
    expect(ratesAfter({ EUR: 0.85, GBP: 0.8 }, "EUR", "0.9")).toEqual({ EUR: 0.9, GBP: 0.8 });
    expect(ratesAfter({ EUR: 0.85, GBP: 0.8 }, "EUR", "0")).toEqual({ GBP: 0.8 });
    expect(ratesAfter({ EUR: 0.85 }, "EUR", "")).toEqual({});
  });

  it("tells a changed map from the same one", () => {
    expect(sameRates({}, ratesAfter({}, "EUR", ""))).toBe(true);
    expect(sameRates({ EUR: 0.85 }, ratesAfter({ EUR: 0.85 }, "EUR", "0,85"))).toBe(true);
    expect(sameRates({ EUR: 0.85 }, { EUR: 0.86 })).toBe(false);
    expect(sameRates({ EUR: 0.85 }, {})).toBe(false);
  });

  it("shows an override or nothing, and knows when any exists", () => {
    expect(rateText({ EUR: 0.85 }, "EUR")).toBe("0.85");
    expect(rateText({ EUR: null, GBP: -1 }, "EUR")).toBe("");
    expect(hasOverrides({})).toBe(false);
    expect(hasOverrides({ EUR: null })).toBe(false);
    expect(hasOverrides({ CHF: 0.9 })).toBe(true);
  });
});
