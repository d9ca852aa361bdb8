import { describe, expect, it } from "vitest";
import {
  characterClasses, generatePassword, GENERATOR_DEFAULTS, passwordStrength, type RandomSource, uniformIndex,
} from "./generator";

/** A source that replays the given values, then counts upwards. */
function replay(values: number[]): RandomSource & { drawn: number } {
  let i = 0;
  const source = (() => {
    const v = i < values.length ? values[i] : (i * 2654435761) >>> 0;
    i += 1;
    source.drawn = i;
    return v;
  }) as RandomSource & { drawn: number };
  source.drawn = 0;
  return source;
}

function seeded(seed: number): RandomSource {
  let s = seed >>> 0;
  return () => {
    // xorshift32: deterministic spread, enough to exercise every position.
    s ^= s << 13; s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5; s >>>= 0;
    return s;
  };
}

describe("uniformIndex", () => {
  it.each([
    [3, 4294967295, 2], // floor(2^32/3)*3 = 4294967295: the top value is redrawn
    [10, 4294967290, 6], // 4294967290 is the first value in the tail for n = 10
  ])("draws again at or above the even limit (n = %i)", (n, tail, next) => {
    const source = replay([tail, next]);
    expect(uniformIndex(n, source)).toBe(next % n);
    expect(source.drawn).toBe(2);
  });

  it("takes a value just below the limit at once", () => {
    const source = replay([4294967289, 5]);
    expect(uniformIndex(10, source)).toBe(9);
    expect(source.drawn).toBe(1);
  });
});

describe("generatePassword", () => {
  const classes = characterClasses(GENERATOR_DEFAULTS);

  it.each([
    [2, 4],
    [0, 4],
    [20, 20],
    [7.6, 8],
    [500, 128],
  ])("length %s gives %i characters", (length, expected) => {
    expect([...generatePassword({ length }, seeded(7))]).toHaveLength(expected);
  });

  it("length 2 with every class gives one character of each", () => {
    const pw = generatePassword({ length: 2 }, seeded(99));
    for (const c of classes) expect([...pw].filter((ch) => c.includes(ch))).toHaveLength(1);
  });

  it("holds every class in use and no look-alike while they are avoided", () => {
    for (let seed = 1; seed <= 300; seed += 1) {
      const pw = generatePassword({ length: 8 }, seeded(seed));
      expect(pw).not.toMatch(/[lIO01]/);
      for (const c of classes) expect([...pw].some((ch) => c.includes(ch))).toBe(true);
    }
  });

  it("uses only the classes turned on, look-alikes included when allowed", () => {
    const options = { upper: false, digits: true, symbols: false, avoidAmbiguous: false, length: 64 };
    const seen = new Set<string>();
    for (let seed = 1; seed <= 40; seed += 1) for (const ch of generatePassword(options, seeded(seed))) seen.add(ch);
    expect([...seen].every((ch) => /[a-z0-9]/.test(ch))).toBe(true);
    expect(seen.has("l") && seen.has("0") && seen.has("1")).toBe(true);
  });

  it("draws from the system's random source by default", () => {
    const a = generatePassword();
    const b = generatePassword();
    expect(a).toHaveLength(20);
    expect(a).not.toBe(b);
  });
});

describe("passwordStrength", () => {
  it.each([
    ["", 0, "Empty", 0],
    ["a".repeat(20), 0, "Very weak", 9], // two effective characters: already under the cap
    ["password123!", 0, "Very weak", 10],
    ["PassWord2024$", 0, "Very weak", 10],
    ["qwertyuiop", 0, "Very weak", 10],
    ["abcdef", 1, "Weak", 28], // 6 × log2(26) = 28.2
    ["Abcdefgh1", 2, "Fair", 54], // 9 × log2(62) = 53.6
    ["aB3$eF6&hJ9*kM2!nP5?", 4, "Excellent", 127],
  ])("%j scores %i %s", (text, score, label, bits) => {
    expect(passwordStrength(text)).toEqual({ score, label, bits });
  });

  it("counts at most twice the distinct characters", () => {
    // 2 distinct lower-case letters: effective length 4, 4 × log2(26) = 18.8.
    expect(passwordStrength("abababababababab").bits).toBe(19);
  });
});
