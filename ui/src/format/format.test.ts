import { describe, expect, it } from "vitest";
import { clockTime, dayGroup, greeting, longDate, relativeTime, shortAge, shortDate, startOfDay } from "./time";
import { currencyOfLanguage, fileSize, hashText, money, plural } from "./numbers";
import { baseName, parentFolder, sameFolder } from "./paths";
import { cutChars, ellipsis, firstLine, middleCut, sliceChars, slug, ticketNumber } from "./text";

// The test run pins TZ=UTC and the en-US locale.
const at = (iso: string) => Date.parse(iso);
const NOW = at("2026-03-18T09:00:00Z");
const MIN = 60_000;
const HOUR = 60 * MIN;

describe("the pinned environment", () => {
  it("runs in UTC with the en-US locale", () => {
    expect(new Date(0).getTimezoneOffset()).toBe(0);
    expect(Intl.DateTimeFormat().resolvedOptions().locale).toBe("en-US");
  });
});

describe("relativeTime", () => {
  it.each<[string, number | null, number, string]>([
    ["no time", null, NOW, "never"],
    ["zero", 0, NOW, "never"],
    ["44 s ago", NOW - 44_000, NOW, "just now"],
    ["a time in the future", NOW + 5 * MIN, NOW, "just now"],
    ["45 s ago", NOW - 45_000, NOW, "1m ago"],
    ["59 minutes ago", NOW - 59 * MIN, NOW, "59m ago"],
    ["23.4 hours ago", NOW - 23.4 * HOUR, NOW, "23h ago"],
    ["23:50 yesterday seen at 00:10", at("2026-03-17T23:50:00Z"), at("2026-03-18T00:10:00Z"), "20m ago"],
    // The algorithm holds over the worked example: 23 h is still below a day.
    ["10:00 yesterday seen at 09:00", at("2026-03-17T10:00:00Z"), NOW, "23h ago"],
    ["08:00 yesterday seen at 09:00", at("2026-03-17T08:00:00Z"), NOW, "yesterday"],
    ["three days ago", at("2026-03-15T12:00:00Z"), NOW, "3d ago"],
    ["six days ago", at("2026-03-12T12:00:00Z"), NOW, "6d ago"],
    ["a week ago", at("2026-03-11T12:00:00Z"), NOW, "Mar 11"],
    ["last year", at("2025-12-24T12:00:00Z"), NOW, "Dec 24, 2025"],
  ])("%s", (_name, time, now, text) => {
    expect(relativeTime(time, now)).toBe(text);
  });
});

describe("shortAge", () => {
  it.each<[string, number | null, string]>([
    ["no time", null, ""],
    ["a time in the future", NOW + HOUR, "1m"],
    ["20 s ago", NOW - 20_000, "1m"],
    ["30 minutes ago", NOW - 30 * MIN, "30m"],
    ["5 hours ago", NOW - 5 * HOUR, "5h"],
    ["13 days ago", NOW - 13 * 24 * HOUR, "13d"],
    ["14 days ago", NOW - 14 * 24 * HOUR, "2w"],
  ])("%s", (_name, time, text) => {
    expect(shortAge(time, NOW)).toBe(text);
  });
});

describe("dates and greetings", () => {
  it.each<[string, number, string]>([
    ["this morning", at("2026-03-18T00:00:00Z"), "Today"],
    ["yesterday's last minute", at("2026-03-17T23:59:00Z"), "Yesterday"],
    ["yesterday's midnight", at("2026-03-17T00:00:00Z"), "Yesterday"],
    ["six days back", at("2026-03-12T00:00:00Z"), "This week"],
    ["earlier this month", at("2026-03-02T10:00:00Z"), "Earlier this month"],
    ["last month", at("2026-02-20T10:00:00Z"), "February"],
    ["last year", at("2025-11-20T10:00:00Z"), "November 2025"],
  ])("dayGroup: %s", (_name, time, text) => {
    expect(dayGroup(time, NOW)).toBe(text);
  });

  it.each<[number, string]>([
    [0, "Burning the midnight oil."], [4, "Burning the midnight oil."], [5, "Good morning."],
    [11, "Good morning."], [12, "Good afternoon."], [16, "Good afternoon."], [17, "Good evening."], [23, "Good evening."],
  ])("greeting at %s h", (hour, text) => {
    expect(greeting(new Date(Date.UTC(2026, 2, 18, hour, 30)))).toBe(text);
  });

  it("formats dates and clock times in the locale", () => {
    expect(shortDate(at("2026-07-04T12:00:00Z"), NOW)).toBe("Jul 4");
    expect(shortDate(new Date(at("2024-07-04T12:00:00Z")), NOW)).toBe("Jul 4, 2024");
    expect(longDate(new Date(NOW))).toBe("Wednesday, March 18");
    expect(clockTime(at("2026-03-18T14:05:00Z"))).toBe("2:05 PM");
    expect(startOfDay(new Date(NOW)).toISOString()).toBe("2026-03-18T00:00:00.000Z");
  });
});

describe("numbers", () => {
  it.each<[number, string | undefined, boolean, string]>([
    [9.5, "USD", false, "$9.50"],
    [10, "USD", false, "$10"],
    [9.99, "USD", true, "$10"],
    [1234.5, "EUR", false, "€1,234.50"],
    [119, "INR", false, "₹119"],
    [3, undefined, false, "$3"],
    [3, "", false, "$3"],
    [12.345, "NOT-A-CODE", false, "NOT-A-CODE 12.35"],
  ])("money(%s, %s, whole %s)", (amount, code, whole, text) => {
    expect(money(amount, code, whole)).toBe(text);
  });

  it.each<[string, string]>([
    ["de-DE", "EUR"], ["de", "EUR"], ["fr", "EUR"], ["en-IN", "INR"], ["en-GB", "GBP"], ["ja", "JPY"],
    ["en-US", "USD"], ["en", "USD"], ["es-AR", "USD"], ["", "USD"], ["not a locale!", "USD"],
  ])("the currency of %s is %s", (language, code) => {
    expect(currencyOfLanguage(language)).toBe(code);
  });

  it.each<[number, string]>([
    [0, "0 B"], [1023, "1023 B"], [1024, "1.0 KB"], [10_239, "10.0 KB"], [10_240, "10 KB"],
    [1_048_575, "1024 KB"], [1_048_576, "1.0 MB"], [5_500_000, "5.2 MB"],
  ])("fileSize(%s)", (bytes, text) => {
    expect(fileSize(bytes)).toBe(text);
  });

  it("counts with the right word", () => {
    expect([plural(1, "note"), plural(0, "note"), plural(2, "entry", "entries")]).toEqual(["1 note", "0 notes", "2 entries"]);
  });

  it("hashes with 32-bit FNV-1a", () => {
    // Published FNV-1a 32 vectors (ASCII, one code unit per byte).
    expect(hashText("")).toBe(0x811c9dc5);
    expect(hashText("a")).toBe(0xe40c292c);
    expect(hashText("foobar")).toBe(0xbf9cf968);
  });
});

describe("paths", () => {
  it.each<[string, string]>([
    ["C:\\Users\\sam\\code\\vesk", "vesk"], ["/home/sam/code/", "code"], ["C:\\Users\\sam\\", "sam"],
    ["\\", "\\"], ["/", "/"], ["notes.md", "notes.md"],
  ])("baseName(%s)", (path, name) => {
    expect(baseName(path)).toBe(name);
  });

  it.each<[string, string]>([
    ["C:\\Users\\sam\\code", "C:\\Users\\sam"], ["/home/sam/code/", "/home/sam"], ["C:", "C:"],
    ["/home", "/home"], ["C:\\", "C:"],
  ])("parentFolder(%s)", (path, parent) => {
    expect(parentFolder(path)).toBe(parent);
  });

  it.each<[string, string, boolean]>([
    ["C:\\Code\\Vesk\\", "c:/code/vesk", true], [" /home/sam ", "/home/sam/", true],
    ["/home/sam", "/home/samuel", false], ["", "", false], ["/a", "", false],
    ["/home/sam/code/API", "/home/sam/code/api", false], ["C:\\Code\\API", "c:\\code\\api", true],
    ["\\\\Server\\Share\\", "//server/share", true], ["/home/sam/a\\B", "/home/sam/a\\b", false],
  ])("sameFolder(%s, %s)", (a, b, same) => {
    expect(sameFolder(a, b)).toBe(same);
  });
});

describe("short texts", () => {
  it("cuts the middle of a long text", () => {
    const text = "a".repeat(30) + "b".repeat(30);
    const cut = middleCut(text, 48);
    expect(cut).toBe("a".repeat(22) + "…" + "b".repeat(25));
    expect(cut).toHaveLength(48);
    expect(middleCut("short", 48)).toBe("short");
    expect(middleCut("abcdef", 2)).toBe("a…");
  });

  it("cuts on whole characters: an emoji at the cut is kept or left out whole", () => {
    const lone = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;
    const title = "a".repeat(71) + "😀 tail";
    expect(cutChars(title, 72)).toBe("a".repeat(71) + "😀");
    expect(ellipsis("😀".repeat(10), 5)).toBe("😀😀😀😀…");
    expect(ellipsis("👍🏽 ok", 5)).toBe("👍🏽 ok");
    // A joined emoji cut in its middle leaves no joiner hanging.
    expect(cutChars("x👩‍💻", 2)).toBe("x👩");
    for (const cut of [middleCut("😀".repeat(60), 48), firstLine("😀".repeat(200)), sliceChars("a😀b😀", 2, 5)]) {
      expect(lone.test(cut)).toBe(false);
    }
    expect(() => JSON.parse(JSON.stringify(cutChars(title, 72)))).not.toThrow();
  });

  it("makes ticket numbers and slugs", () => {
    expect(ticketNumber("ab-12cd-ef")).toBe("#AB12");
    expect(slug("  Hello, World! Ünïcode  ")).toBe("hello-world-n-code");
    expect(slug("x".repeat(60))).toHaveLength(48);
    expect(slug("---")).toBe("");
  });

  it.each<[string, string]>([
    ["\n\n  # Release *plan*  \nmore", "Release plan"],
    ["```ts\nconst a = 1;", "const a = 1;"],
    ["- [x] Ship **it**", "Ship it"],
    ["* [ ] open task", "open task"],
    ["> See [[Release checklist]] and [the docs](https://example.com/a_b)", "See Release checklist and the docs"],
    ["[[note:Plan|the plan]] first", "note:Plan first"],
    ["", ""],
  ])("firstLine(%j)", (markdown, line) => {
    expect(firstLine(markdown)).toBe(line);
  });

  it("cuts a long first line with an ellipsis", () => {
    expect(firstLine("x".repeat(200), 10)).toBe("x".repeat(9) + "…");
  });
});
