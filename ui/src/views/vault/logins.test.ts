import { describe, expect, it } from "vitest";
import { makeItem } from "../../test/makeItem";
import type { HealthEntry } from "../../wire/records";
import {
  chipCounts, copiedText, dotTitle, filterLogins, healthNotes, marksOf, ringFraction, splitCode, totpCheckText,
} from "./logins";
import { matchScore } from "../../markdown/matchScore";

const health = (id: string, over: Partial<HealthEntry> = {}): HealthEntry =>
  ({ id, score: 3, reused: 0, ageDays: 10, hasTotp: false, ...over });

describe("the list", () => {
  const a = makeItem({ kind: "secret", title: "beta", data: { username: "b@x" } });
  const b = makeItem({ kind: "secret", title: "Alpha", data: { username: "a@x" } });
  const c = makeItem({ kind: "secret", title: "Gamma", tags: ["work"] });
  const map = new Map([[a.id, health(a.id, { score: 1 })], [b.id, health(b.id, { reused: 2, ageDays: 800 })]]);

  it("sorts by title without a search and narrows by chip at once", () => {
    expect(filterLogins([a, b, c], map, "all", "").map((i) => i.title)).toEqual(["Alpha", "beta", "Gamma"]);
    expect(filterLogins([a, b, c], map, "weak", "").map((i) => i.title)).toEqual(["beta"]);
    expect(filterLogins([a, b, c], map, "old", "").map((i) => i.title)).toEqual(["Alpha"]);
    expect(chipCounts([a, b, c], map)).toEqual({ weak: 1, reused: 1, old: 1 });
  });

  it("scores the search against title, username, URL and tags, best first", () => {
    expect(filterLogins([a, b, c], map, "all", "work").map((i) => i.title)).toEqual(["Gamma"]);
    expect(filterLogins([a, b, c], map, "all", "a@x").map((i) => i.title)).toEqual(["Alpha", "beta"]);
    expect(filterLogins([a, b, c], map, "reused", "beta")).toEqual([]);
  });

  it("marks the dot reused before weak, and none without a password", () => {
    expect(dotTitle(marksOf(health("x", { score: 0, reused: 1 })))).toBe("Reused password");
    expect(dotTitle(marksOf(health("x", { score: 1 })))).toBe("Weak password");
    expect(dotTitle(marksOf(health("x", { score: null, ageDays: 900 })))).toBeNull();
    expect(dotTitle(marksOf(undefined))).toBeNull();
  });

  it.each([
    [{ score: 0 }, ["Very weak password"]],
    [{ score: 1, reused: 1 }, ["Weak password", "Same password as 1 other login"]],
    [{ reused: 3, ageDays: 400 }, ["Same password as 3 other logins", "Not changed for 1 year"]],
    [{ ageDays: 729 }, ["Not changed for 1 year"]],
    [{ ageDays: 730 }, ["Not changed for 2 years"]],
    [{ ageDays: 365 }, []],
  ])("health notes of %j", (over, texts) => {
    expect(healthNotes(health("x", over)).map((n) => n.text)).toEqual(texts);
  });
});

describe("codes and texts", () => {
  it.each([["123456", "123 456"], ["1234567", "1234 567"], ["12345678", "1234 5678"]])("%s → %s", (code, shown) => {
    expect(splitCode(code)).toBe(shown);
  });

  it("fills the ring by seconds left over the period", () => {
    expect(ringFraction(15, 30)).toBe(0.5);
    expect(ringFraction(15, null)).toBe(0.5);
    expect(ringFraction(90, 60)).toBe(1);
    expect(ringFraction(-1, 30)).toBe(0);
  });

  it.each([
    [{ ok: true, issuer: "GitHub", account: "sam", digits: 6, period: 30 }, "GitHub · sam"],
    [{ ok: true, issuer: null, account: null, digits: 6, period: 30 }, "Secret key accepted"],
    [{ ok: true, issuer: "Bank", account: null, digits: 8, period: 30 }, "Bank · 8 digits every 30s"],
    [{ ok: true, issuer: null, account: "me", digits: 6, period: 60 }, "me · 6 digits every 60s"],
    [{ ok: false, issuer: null, account: null, digits: null, period: null },
      "That doesn't look like a one-time code secret. Paste the otpauth:// link or the base32 key."],
  ])("a check of %j reads %j", (check, text) => {
    expect(totpCheckText(check)).toBe(text);
  });

  it("says when the clipboard clears, unless it never does", () => {
    expect(copiedText("Password", 30)).toBe("Password copied · clears in 30s");
    expect(copiedText("Password", 0)).toBe("Password copied");
  });
});

describe("matchScore", () => {
  it.each([
    ["git", "github", 1000 + 250 + 100 - 0.3],
    ["hub", "github", 1000 - 6 - 0.3],
    ["gh", "github", 400 - 8 * 2 - 0.3],
    ["", "anything", 0],
    ["x", "github", -1],
  ])("%j in %j scores %d", (q, text, score) => {
    expect(matchScore(q, text)).toBeCloseTo(score, 6);
  });
});
