// KeePass's own one-time-code fields and the TrayTOTP plug-in's, turned into one seed the lockbox
// reads: a bare Base32 secret, or an otpauth URI when digits, period or algorithm differ from the
// defaults.

const BASE32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

export function base32(bytes: Uint8Array): string {
  let out = "";
  let bits = 0;
  let value = 0;
  for (const b of bytes) {
    value = (value << 8) | b;
    bits += 8;
    while (bits >= 5) {
      out += BASE32[(value >>> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  if (bits > 0) out += BASE32[(value << (5 - bits)) & 31];
  return out;
}

function hexBytes(text: string): Uint8Array | null {
  const clean = text.replace(/\s+/g, "");
  if (clean === "" || clean.length % 2 !== 0 || !/^[0-9a-f]+$/i.test(clean)) return null;
  const out = new Uint8Array(clean.length / 2);
  for (let i = 0; i < out.length; i += 1) out[i] = parseInt(clean.slice(2 * i, 2 * i + 2), 16);
  return out;
}

function base64Bytes(text: string): Uint8Array | null {
  try {
    const raw = atob(text.replace(/\s+/g, ""));
    if (raw === "") return null;
    return Uint8Array.from(raw, (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}

/** A Base32 secret as the lockbox writes it in a URI: no spaces, dashes or padding, upper case. */
function cleanBase32(text: string): string | null {
  const clean = text.replace(/[\s=-]+/g, "").toUpperCase();
  return /^[A-Z2-7]{2,}$/.test(clean) ? clean : null;
}

const ALGORITHMS: Record<string, string> = { SHA1: "SHA1", SHA256: "SHA256", SHA512: "SHA512" };

interface Options {
  digits: string;
  period: string;
  algorithm: string;
}

function seedOf(secret: string, o: Options, label: string): string | null {
  const digits = o.digits.trim() === "" ? 6 : Number(o.digits.trim());
  const period = o.period.trim() === "" ? 30 : Number(o.period.trim());
  const algorithm = o.algorithm.trim() === "" ? "SHA1" : ALGORITHMS[o.algorithm.trim().toUpperCase().replace(/^HMAC-?/, "").replace(/-/g, "")];
  if (digits !== 6 && digits !== 8) return null;
  if (!Number.isInteger(period) || period < 1 || period > 3600) return null;
  if (!algorithm) return null;
  if (digits === 6 && period === 30 && algorithm === "SHA1") return secret;
  const query = [`secret=${secret}`];
  if (digits !== 6) query.push(`digits=${digits}`);
  if (period !== 30) query.push(`period=${period}`);
  if (algorithm !== "SHA1") query.push(`algorithm=${algorithm}`);
  return `otpauth://totp/${encodeURIComponent(label.trim())}?${query.join("&")}`;
}

export interface KeePassOtp {
  totp: string;
  /** The keys the seed was built from: they stay out of the notes. */
  used: string[];
}

const TIME_OTP_SECRETS: [string, (v: string) => string | null][] = [
  ["TimeOtp-Secret-Base32", cleanBase32],
  ["TimeOtp-Secret-Hex", (v) => { const b = hexBytes(v); return b ? base32(b) : null; }],
  ["TimeOtp-Secret-Base64", (v) => { const b = base64Bytes(v); return b ? base32(b) : null; }],
  ["TimeOtp-Secret", (v) => (v === "" ? null : base32(new TextEncoder().encode(v)))],
];
const TIME_OTP_OPTIONS = ["TimeOtp-Length", "TimeOtp-Period", "TimeOtp-Algorithm"];

/**
 * The entry's seed: "otp" as it stands; else KeePass's TimeOtp-* fields; else TrayTOTP's
 * "TOTP Seed" with "TOTP Settings" ("period;digits", a third field naming an encoder or a time
 * server). Fields that give no usable seed are not used, so they stay in the notes.
 */
export function keePassOtp(get: (key: string) => string, label: string): KeePassOtp {
  const otp = get("otp");
  if (otp.trim() !== "") return { totp: otp, used: ["otp"] };

  for (const [key, decode] of TIME_OTP_SECRETS) {
    const value = get(key);
    if (value.trim() === "") continue;
    const secret = decode(value);
    const seed = secret && seedOf(secret, { digits: get("TimeOtp-Length"), period: get("TimeOtp-Period"), algorithm: get("TimeOtp-Algorithm") }, label);
    if (seed) return { totp: seed, used: [key, ...TIME_OTP_OPTIONS] };
    break;
  }

  const trayKey = get("TOTP Seed");
  if (trayKey.trim() !== "") {
    const settings = get("TOTP Settings").split(";").map((s) => s.trim());
    // An encoder such as Steam's ("S" in the digits place) has no otpauth form: a code of the
    // default kind would be wrong, so both fields stay in the notes and no seed is set.
    const secret = cleanBase32(trayKey);
    const seed = secret && seedOf(secret, { period: settings[0] ?? "", digits: settings[1] ?? "", algorithm: "" }, label);
    if (seed) return { totp: seed, used: ["TOTP Seed", "TOTP Settings"] };
  }
  return { totp: "", used: [] };
}
