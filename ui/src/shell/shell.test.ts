import { describe, expect, it } from "vitest";
import { decideRole, rootKind, stickyItemId } from "./role";
import { siteIconKey } from "../bridge/siteIcons";
import { nextStickyColor } from "../store/actions";
import { previewAllowedOn } from "../bridge/ipc";

describe("window role", () => {
  it.each<[string | undefined, string, string]>([
    ["main", "?quick", "main"],
    ["quick", "", "quick"],
    ["sticky-abc", "", "sticky-abc"],
    [undefined, "", "main"],
    [undefined, "?quick", "quick"],
    [undefined, "?quick&sticky=abc", "quick"],
    [undefined, "?sticky=abc", "sticky-abc"],
    [undefined, "?sticky=", "main"],
    [undefined, "?platform=linux", "main"],
  ])("label %j with query %j is %s", (label, search, role) => {
    expect(decideRole(label, search)).toBe(role);
  });

  it("renders the sticky view for exactly the characters after the first 7", () => {
    expect(rootKind("sticky-sticky-1")).toBe("sticky");
    expect(stickyItemId("sticky-sticky-1")).toBe("sticky-1");
    expect(rootKind("quick")).toBe("quick");
    expect(rootKind("quickly")).toBe("main");
    expect(rootKind("settings")).toBe("main");
  });
});

describe("siteIconKey", () => {
  it.each<[string, string | null]>([
    ["example.com/some/path", "https://example.com"],
    ["https://Mail.Example.COM/inbox", "https://mail.example.com"],
    ["http://example.com:443/", "https://example.com"],
    ["https://example.com:8443/", null],
    ["https://sam:pw@example.com/", null],
    ["https://192.168.1.1/", null],
    ["https://[::1]/", null],
    ["https://printer.local/", null],
    ["https://app.localhost/", null],
    ["https://svc.internal/", null],
    ["https://a.test/", null],
    ["https://a.invalid/", null],
    ["https://localhost/", null],
    ["ftp://example.com/", null],
    ["https://-bad-.com/", null],
    ["https://exa_mple.com/", null],
    ["not a url at all", null],
  ])("%s -> %s", (address, key) => {
    expect(siteIconKey(address)).toBe(key);
  });
});

describe("nextStickyColor", () => {
  const sticky = (color: unknown, createdAt: number) => ({ kind: "sticky", createdAt, data: { color } });
  it.each<[string, ReturnType<typeof sticky>[], string]>([
    ["no sticky gives butter", [], "butter"],
    ["follows the newest sticky", [sticky("rose", 5), sticky("mint", 1)], "mint"],
    ["after graphite comes butter", [sticky("graphite", 2)], "butter"],
    ["an unknown colour counts as butter", [sticky("neon", 2)], "peach"],
  ])("%s", (_name, items, color) => {
    expect(nextStickyColor(items)).toBe(color);
  });
});

describe("where the preview may stand in", () => {
  it.each<[string, boolean]>([
    ["http:", true], ["https:", true], ["file:", true], ["vesk:", false], ["app:", false], ["", false],
  ])("%j -> %s", (protocol, allowed) => {
    expect(previewAllowedOn(protocol)).toBe(allowed);
  });
});
