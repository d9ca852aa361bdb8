import { describe, expect, it } from "vitest";
import { makeItem } from "../../../test/makeItem";
import { chosenCandidates, dupe_key, kindCounts, lockboxKeys, markDuplicates, toImportEntry } from "./dupes";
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
    "name,url,username,password,type",
    "GitHub,https://github.com,sam,a,login",
    "GitHub again,https://www.github.com/x,SAM,b,login",
    "Bank,https://bank.example,me,c,login",
    "Wifi,,,d,secure note",
  ].join("\n");
  const { entries } = parse_export_bytes(utf8(file), "x.csv");
  const lockbox = [
    makeItem({ kind: "secret", title: "Bank", data: { username: "ME", url: "bank.example" } }),
    makeItem({ kind: "secret", title: "Hidden", locked: true, data: { username: "me", url: "wifi" } }),
    makeItem({ kind: "note", title: "Wifi", data: {} }),
  ];

  it("marks repeats within the file and logins already in the lockbox", () => {
    expect(markDuplicates(entries, lockboxKeys(lockbox))).toEqual([false, true, true, false]);
  });

  it("skips duplicates and unticked kinds, or imports both when skipping is off", () => {
    const dupes = markDuplicates(entries, lockboxKeys(lockbox));
    const all = new Set<ImportKind>(["login", "note", "card", "identity", "other"]);
    const titles = (kinds: Set<ImportKind>, skipDuplicates: boolean) =>
      chosenCandidates(entries, dupes, { kinds, skipDuplicates }).map((c) => c.title);
    expect(titles(all, true)).toEqual(["GitHub", "Wifi"]);
    expect(titles(all, false)).toEqual(["GitHub", "GitHub again", "Bank", "Wifi"]);
    expect(titles(new Set(["login"]), true)).toEqual(["GitHub"]);
  });

  it("counts kinds in the order they first appear", () => {
    expect(kindCounts([...entries].reverse())).toEqual([["note", 1], ["login", 3]]);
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
