import { createHmac } from "node:crypto";
import { describe, expect, it } from "vitest";
import { utf8 } from "./fixtures";
import { base32 } from "./keepassOtp";
import { parse_export_bytes } from "./parse";

// The lockbox's reading of a seed (bare Base32, or an otpauth URI with digits, period and
// algorithm), enough to check a code against RFC 6238's table.
function codeAt(seed: string, unixSeconds: number): string {
  const uri = seed.startsWith("otpauth://") ? new URL(seed) : null;
  const q = (k: string) => uri?.searchParams.get(k) ?? null;
  const secret = (q("secret") ?? seed).replace(/[\s=-]/g, "").toUpperCase();
  const digits = Number(q("digits") ?? 6);
  const period = Number(q("period") ?? 30);
  const algorithm = (q("algorithm") ?? "SHA1").toLowerCase().replace("-", "");
  let bits = "";
  for (const ch of secret) bits += "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567".indexOf(ch).toString(2).padStart(5, "0");
  const key = Buffer.from(bits.match(/.{8}/g)!.map((b) => parseInt(b, 2)));
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(unixSeconds / period)));
  const mac = createHmac(algorithm, key).update(counter).digest();
  const offset = mac[mac.length - 1] & 15;
  const value = mac.readUInt32BE(offset) & 0x7fffffff;
  return String(value % 10 ** digits).padStart(digits, "0");
}

const SHA1_KEY = "12345678901234567890";
const SHA256_KEY = "12345678901234567890123456789012";
const SHA512_KEY = "1234567890123456789012345678901234567890123456789012345678901234";
const b32 = (text: string) => base32(new TextEncoder().encode(text));
const hex = (text: string) => Buffer.from(text).toString("hex");

const entry = (title: string, fields: Record<string, string>) =>
  `<Entry><String><Key>Title</Key><Value>${title}</Value></String><String><Key>Password</Key><Value>pw</Value></String>${
    Object.entries(fields).map(([k, v]) => `<String><Key>${k}</Key><Value>${v}</Value></String>`).join("")
  }</Entry>`;

function readEntries(entries: string[]) {
  const xml = `<KeePassFile><Root><Group><Name>G</Name>${entries.join("")}</Group></Root></KeePassFile>`;
  return parse_export_bytes(utf8(xml), "db.xml").entries;
}

describe("KeePass one-time codes", () => {
  it("encodes Base32 as RFC 4648 does", () => {
    expect(["", "f", "fo", "foo", "foob", "fooba", "foobar"].map(b32)).toEqual(
      ["", "MY", "MZXQ", "MZXW6", "MZXW6YQ", "MZXW6YTB", "MZXW6YTBOI"]);
  });

  // RFC 6238 appendix B at T = 59 s and 1111111109 s, 8 digits, period 30; a period of 60 at
  // twice the time reaches the same counter.
  it.each([
    ["TrayTOTP 60;8", { "TOTP Seed": b32(SHA1_KEY), "TOTP Settings": "60;8" }, 118, "94287082"],
    ["TrayTOTP 30;8 with a time server", { "TOTP Seed": b32(SHA1_KEY).toLowerCase(), "TOTP Settings": "30;8;https://time.example" }, 1111111109, "07081804"],
    ["TrayTOTP default", { "TOTP Seed": b32(SHA1_KEY), "TOTP Settings": "30;6" }, 59, "287082"],
    ["TimeOtp Base32 SHA-256", { "TimeOtp-Secret-Base32": b32(SHA256_KEY), "TimeOtp-Length": "8", "TimeOtp-Algorithm": "HMAC-SHA-256" }, 59, "46119246"],
    ["TimeOtp text SHA-512", { "TimeOtp-Secret": SHA512_KEY, "TimeOtp-Length": "8", "TimeOtp-Algorithm": "HMAC-SHA-512" }, 59, "90693936"],
    ["TimeOtp hex, period 60", { "TimeOtp-Secret-Hex": hex(SHA1_KEY), "TimeOtp-Length": "8", "TimeOtp-Period": "60" }, 118, "94287082"],
    ["TimeOtp Base64", { "TimeOtp-Secret-Base64": Buffer.from(SHA1_KEY).toString("base64") }, 59, "287082"],
  ])("%s gives the RFC's code and keeps its fields out of the notes", (_name, fields, at, code) => {
    const [c] = readEntries([entry("Bank: me", fields)]);
    expect(codeAt(c.totp, at)).toBe(code);
    expect(c.notes).toBe("");
  });

  it("builds the URI the lockbox reads", () => {
    const [c] = readEntries([entry("Bank", { "TOTP Seed": "GEZD GNBV", "TOTP Settings": "60;8" })]);
    expect(c.totp).toBe("otpauth://totp/Bank?secret=GEZDGNBV&digits=8&period=60");
  });

  it("leaves fields it can't turn into a seed in the notes", () => {
    const [steam, seven, otp] = readEntries([
      entry("Steam", { "TOTP Seed": "JBSWY3DP", "TOTP Settings": "30;S" }),
      entry("Seven", { "TimeOtp-Secret-Base32": "JBSWY3DP", "TimeOtp-Length": "7" }),
      entry("Both", { otp: "otpauth://totp/x?secret=JBSWY3DP", "TimeOtp-Secret-Base32": "GEZDGNBV" }),
    ]);
    expect(steam).toMatchObject({ totp: "", notes: "TOTP Seed: JBSWY3DP\nTOTP Settings: 30;S" });
    expect(seven).toMatchObject({ totp: "", notes: "TimeOtp-Secret-Base32: JBSWY3DP\nTimeOtp-Length: 7" });
    expect(otp).toMatchObject({ totp: "otpauth://totp/x?secret=JBSWY3DP", notes: "TimeOtp-Secret-Base32: GEZDGNBV" });
  });
});
