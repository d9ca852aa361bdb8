// KeePass XML exports: groups become folders, the recycle bin is left behind.
import { candidate, dateRule, folderRule, isEmptyCandidate, joinBlocks, titleRule } from "./rules";
import { keePassOtp } from "./keepassOtp";
import { type ImportCandidate, ImportError, type ImportParseResult } from "./types";

export const XML_UNREADABLE = "That XML file couldn't be read.";
export const NOT_KEEPASS = "That XML file isn't a KeePass export.";

const KNOWN_KEYS = new Set(["Title", "UserName", "Password", "URL", "Notes"]);

const children = (el: Element, name: string) => Array.from(el.children).filter((c) => c.tagName === name);
const child = (el: Element | undefined, name: string) => (el ? children(el, name)[0] : undefined);

export function readKeePass(text: string): ImportParseResult {
  const doc = new DOMParser().parseFromString(text, "application/xml");
  if (doc.getElementsByTagName("parsererror").length > 0) throw new ImportError(XML_UNREADABLE);
  const file = doc.documentElement;
  const root = file?.tagName === "KeePassFile" ? child(file, "Root") : undefined;
  if (!root) throw new ImportError(NOT_KEEPASS);
  const bin = (child(child(file, "Meta"), "RecycleBinUUID")?.textContent ?? "").trim();
  const entries: ImportCandidate[] = [];
  let skipped = 0;

  // Depth first without recursion, so a deeply nested file cannot overflow the stack.
  const stack: [Element, string[]][] = children(root, "Group").reverse().map((g) => [g, []]);
  while (stack.length > 0) {
    const [group, parents] = stack.pop()!;
    const uuid = (child(group, "UUID")?.textContent ?? "").trim();
    const name = (child(group, "Name")?.textContent ?? "").trim();
    if ((bin !== "" && uuid === bin) || name.toLowerCase() === "recycle bin") continue;
    const path = name === "" ? parents : [...parents, name];
    for (const entry of children(group, "Entry")) {
      const strings = new Map<string, string>();
      for (const s of children(entry, "String")) {
        strings.set(child(s, "Key")?.textContent ?? "", child(s, "Value")?.textContent ?? "");
      }
      const get = (key: string) => strings.get(key) ?? "";
      const otp = keePassOtp(get, get("Title"));
      const used = new Set(otp.used);
      const extra = [...strings]
        .filter(([k, v]) => !KNOWN_KEYS.has(k) && !used.has(k) && v.trim() !== "")
        // Settings without a seed say nothing.
        .filter(([k]) => k !== "TOTP Settings" || get("TOTP Seed").trim() !== "")
        .map(([k, v]) => `${k}: ${v}`);
      const c = candidate({
        kind: "login",
        username: get("UserName"),
        password: get("Password"),
        url: get("URL"),
        totp: otp.totp,
        notes: joinBlocks([get("Notes"), extra.join("\n")]),
        folders: folderRule(path.join("/"), true),
        createdAt: dateRule(child(child(entry, "Times"), "CreationTime")?.textContent ?? ""),
      });
      if (isEmptyCandidate(c)) {
        skipped += 1;
        continue;
      }
      c.title = titleRule(get("Title"), c.url, c.username);
      entries.push(c);
    }
    for (const sub of children(group, "Group").reverse()) stack.push([sub, path]);
  }
  return { source: "KeePass (XML)", sourceId: "keepass", entries, skipped, warnings: [] };
}
