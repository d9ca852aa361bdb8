import { describe, expect, it } from "vitest";
import { makeItem } from "../../../test/makeItem";
import {
  chosenCandidates, dupe_key, kindCounts, lockboxIdsToCompare, lockboxLogins, markDuplicates, secretKey, toImportEntry,
} from "./dupes";
import { utf8 } from "./fixtures";
import { parse_export_bytes } from "./parse";
import { candidate } from "./rules";
import type { ImportKind } from "./types";

describe("dupe_key", () => {
  it.each([
    ["GitHub", " Sam ", "https://www.GitHub.com/login", "github.com|sam"],
    [" My Bank ", "", "", "my bank|"],
    ["Title", "u", "::::", "title|u"],
  ])("%j %j %j → %j", (title, username, url, key) => {
    expect(dupe_key(title, username, url)).toBe(key);
  });
});

describe("duplicates and the chosen set", () => {
  const file = [
    "name,url,username,password,type,notes",
    "GitHub,https://github.com,sam,a,login,",
    "GitHub again,https://www.github.com/x,SAM,b,login,",
    "GitHub copy,https://github.com,sam,a,login,",
    "Bank,https://bank.example,me,c,login,",
    "Bank,https://bank.example,me,changed,login,",
    "Recovery codes,,,,secure note,1111",
    "Recovery codes,,,,secure note,2222",
    "Wifi,,,d,secure note,",
  ].join("\n");
  const { entries } = parse_export_bytes(utf8(file), "x.csv");
  const bank = makeItem({ kind: "secret", title: "Bank", data: { username: "ME", url: "bank.example" } });
  const lockbox = [
    bank,
    makeItem({ kind: "secret", title: "Hidden", locked: true, data: { username: "me", url: "wifi" } }),
    makeItem({ kind: "note", title: "Wifi", data: {} }),
  ];
  // What the dialog learns by opening the lockbox's Bank entry.
  const known = new Map([["bank.example|me", new Set([secretKey({ password: "c", totp: "", notes: "" })])]]);

  it("opens only the lockbox entries whose login the file repeats", () => {
    expect(lockboxIdsToCompare(entries, lockboxLogins(lockbox))).toEqual([bank.id]);
  });

  it("tells the same secret in the lockbox from one repeated in the file, and keeps other secrets", () => {
    expect(markDuplicates(entries, known)).toEqual([null, null, "file", "lockbox", null, null, null, null]);
    // An empty lockbox holds nothing already.
    expect(markDuplicates(entries, new Map())).toEqual([null, null, "file", null, null, null, null, null]);
  });

  it("skips duplicates and unticked kinds, or imports both when skipping is off", () => {
    const dupes = markDuplicates(entries, known);
    const all = new Set<ImportKind>(["login", "note", "card", "identity", "other"]);
    const titles = (kinds: Set<ImportKind>, skipDuplicates: boolean) =>
      chosenCandidates(entries, dupes, { kinds, skipDuplicates }).map((c) => c.title);
    expect(titles(all, true)).toEqual(["GitHub", "GitHub again", "Bank", "Recovery codes", "Recovery codes", "Wifi"]);
    expect(titles(all, false)).toHaveLength(8);
    expect(titles(new Set(["login"]), true)).toEqual(["GitHub", "GitHub again", "Bank"]);
  });

  it("counts kinds in the order they first appear", () => {
    expect(kindCounts([...entries].reverse())).toEqual([["note", 3], ["login", 5]]);
  });
});

describe("toImportEntry", () => {
  const c = candidate({
    kind: "card", title: "T", username: "u", password: "p", url: "w", totp: "t", notes: "n",
    folders: ["a", "b", "c", "d"], favorite: true, createdAt: 1_700_000_000_000,
  });

  it("tags imported, the source, at most three folders, then favourite", () => {
    expect(toImportEntry(c, "lastpass", true)).toEqual({
      title: "T",
      data: { username: "u", password: "p", url: "w", totp: "t", notes: "n" },
      tags: ["imported", "lastpass", "a", "b", "c", "favourite"],
      createdAt: 1_700_000_000_000,
    });
    expect(toImportEntry(c, "lastpass", false).tags).toEqual(["imported", "lastpass", "favourite"]);
  });

  it.each([
    [undefined],
    [1.5],
    [0],
    [-4],
  ])("leaves out createdAt %j, which is not a whole positive number", (createdAt) => {
    const entry = toImportEntry({ ...c, createdAt }, "csv", true);
    expect("createdAt" in entry).toBe(false);
  });
});
