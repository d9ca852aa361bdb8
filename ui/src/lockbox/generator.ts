// Password generator and strength meter. Both run in the page; nothing leaves
// it until the login is saved. Random values come from the system's
// cryptographic source only.

export interface GeneratorOptions {
  length: number;
  upper: boolean;
  digits: boolean;
  symbols: boolean;
  avoidAmbiguous: boolean;
}

export interface Strength {
  score: 0 | 1 | 2 | 3 | 4;
  label: string;
  bits: number;
}

export const GENERATOR_DEFAULTS: GeneratorOptions = {
  length: 20,
  upper: true,
  digits: true,
  symbols: true,
  avoidAmbiguous: true,
};

const LOWER = "abcdefghijkmnopqrstuvwxyz";
const UPPER = "ABCDEFGHJKLMNPQRSTUVWXYZ";
const DIGITS = "23456789";
const SYMBOLS = "!#$%&*+-=?@^_~";
export const MAX_LENGTH = 128;

/** Yields unsigned 32-bit values; tests inject a fixed sequence. */
export type RandomSource = () => number;

export const cryptoRandom: RandomSource = () => {
  const one = new Uint32Array(1);
  crypto.getRandomValues(one);
  return one[0];
};

const RANGE = 2 ** 32;

/** A uniform index below n: values in the uneven tail are drawn again. */
export function uniformIndex(n: number, random: RandomSource = cryptoRandom): number {
  const limit = Math.floor(RANGE / n) * n;
  for (;;) {
    const value = random() >>> 0;
    if (value < limit) return value % n;
  }
}

export function characterClasses(options: GeneratorOptions): string[] {
  const loose = !options.avoidAmbiguous;
  const classes = [LOWER + (loose ? "l" : "")];
  if (options.upper) classes.push(UPPER + (loose ? "IO" : ""));
  if (options.digits) classes.push(DIGITS + (loose ? "01" : ""));
  if (options.symbols) classes.push(SYMBOLS);
  return classes;
}

export function generatePassword(
  options: Partial<GeneratorOptions> = {},
  random: RandomSource = cryptoRandom,
): string {
  const full = { ...GENERATOR_DEFAULTS, ...options };
  const classes = characterClasses(full);
  const pool = classes.join("");
  const wanted = Number.isFinite(full.length) ? Math.round(full.length) : GENERATOR_DEFAULTS.length;
  const length = Math.max(classes.length, Math.min(MAX_LENGTH, wanted));
  const chars = classes.map((c) => c[uniformIndex(c.length, random)]);
  while (chars.length < length) chars.push(pool[uniformIndex(pool.length, random)]);
  for (let m = chars.length - 1; m > 0; m -= 1) {
    const k = uniformIndex(m + 1, random);
    [chars[m], chars[k]] = [chars[k], chars[m]];
  }
  return chars.join("");
}

// Texts that start with one of these are about as guessable as a single word.
const WEAK_STARTS = ["password", "qwerty", "123456", "letmein", "iloveyou"];
const CAPPED_BITS = 10;

const LEVELS: [number, Strength["score"], string][] = [
  [28, 0, "Very weak"],
  [45, 1, "Weak"],
  [64, 2, "Fair"],
  [100, 3, "Strong"],
];

export function passwordStrength(text: string): Strength {
  if (text === "") return { score: 0, label: "Empty", bits: 0 };
  const chars = [...text];
  let pool = 0;
  if (/[a-z]/.test(text)) pool += 26;
  if (/[A-Z]/.test(text)) pool += 26;
  if (/[0-9]/.test(text)) pool += 10;
  if (/[^a-zA-Z0-9]/.test(text)) pool += 20;
  const distinct = new Set(chars).size;
  const effective = Math.min(chars.length, 2 * distinct);
  let bits = Math.round(effective * Math.log2(Math.max(pool, 2)));
  const lower = text.toLowerCase();
  if (distinct === 1 || WEAK_STARTS.some((w) => lower.startsWith(w))) bits = Math.min(bits, CAPPED_BITS);
  for (const [below, score, label] of LEVELS) {
    if (bits < below) return { score, label, bits };
  }
  return { score: 4, label: "Excellent", bits };
}
