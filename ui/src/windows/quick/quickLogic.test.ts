import { describe, expect, it } from "vitest";
import { makeItem } from "../../test/makeItem";
import { QUICK_ROWS, quickLogins, quickRows, rowLine, unlockPlan } from "./quickLogic";

describe("quick-access rows", () => {
  const secret = (title: string, updatedAt: number, over = {}) =>
    makeItem({ kind: "secret", title, updatedAt, data: { username: `${title.toLowerCase()}@x.example`, url: `https://www.${title.toLowerCase()}.com/login`, hasPassword: true }, ...over });

  it("keeps open, unarchived logins, newest first", () => {
    const items = [
      secret("Old", 1), secret("New", 3), secret("Archived", 5, { archived: true }),
      secret("Locked", 4, { locked: true }), makeItem({ kind: "note", title: "Note", updatedAt: 9 }),
    ];
    expect(quickLogins(items).map((i) => i.title)).toEqual(["New", "Old"]);
  });

  it("shows at most 60 rows, the newest when the query is empty", () => {
    const many = quickLogins(Array.from({ length: 75 }, (_, i) => secret(`Site${i}`, i)));
    const rows = quickRows(many, "");
    expect(rows).toHaveLength(QUICK_ROWS);
    expect(rows[0].title).toBe("Site74");
    expect(quickRows(many, "site")).toHaveLength(QUICK_ROWS);
  });

  it("scores title, username, host and tags; nothing matches gives no rows", () => {
    const logins = quickLogins([secret("GitHub", 1), secret("Bank", 2, { tags: ["money"] })]);
    expect(quickRows(logins, "money").map((i) => i.title)).toEqual(["Bank"]);
    expect(quickRows(logins, "github.com").map((i) => i.title)).toEqual(["GitHub"]);
    expect(quickRows(logins, "zzzz")).toEqual([]);
  });

  it("joins username and host, or shows a dash", () => {
    expect(rowLine(secret("GitHub", 1))).toBe("github@x.example · github.com");
    expect(rowLine(makeItem({ kind: "secret", data: {} }))).toBe("—");
  });
});

describe("unlockPlan", () => {
  it.each([
    ["1234", false, ["password"]],
    ["1234", true, ["pin"]],
    ["abc1", true, ["pin"]],
    ["12345678", true, ["password", "pin"]],
    ["correct-horse", true, ["password"]],
    ["master pw X", true, ["password"]],
    ["abcd1234", true, ["password"]],
    ["123456789012", true, ["password", "pin"]],
    ["1234567890123", true, ["password"]],
  ])("%j with a PIN set: %s → %j", (text, pinSet, plan) => {
    expect(unlockPlan(text, pinSet)).toEqual(plan);
  });
});
