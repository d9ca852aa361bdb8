// What a key press names, on any keyboard layout: the page's chords are Latin letters, digits and
// a few marks, while a Cyrillic or Greek layout sends its own letters and AZERTY needs Shift for
// the digits.

// Physical keys whose unshifted US character a chord may name.
const CODE_MARKS: Record<string, string> = {
  Comma: ",",
  Period: ".",
  Slash: "/",
  Semicolon: ";",
  Quote: "'",
  BracketLeft: "[",
  BracketRight: "]",
  Backquote: "`",
  Minus: "-",
  Equal: "=",
  Backslash: "\\",
};

/**
 * The key's character for matching a key of ours: the character itself when it is plain ASCII,
 * else (a Cyrillic letter, say) the US character of the physical key it sits on, upper case with
 * Shift. Named keys ("Enter", "ArrowDown") stay as they are.
 */
export function layoutKey(e: Pick<KeyboardEvent, "key" | "code"> & { shiftKey?: boolean }): string {
  const key = e.key;
  if (key.length === 1 && key.charCodeAt(0) < 0x80) return key;
  if ([...key].length === 1) {
    const code = e.code ?? "";
    const letter = /^Key([A-Z])$/.exec(code);
    if (letter) return e.shiftKey ? letter[1] : letter[1].toLowerCase();
    const digit = /^Digit([0-9])$/.exec(code);
    if (digit && !e.shiftKey) return digit[1];
    if (code in CODE_MARKS && !e.shiftKey) return CODE_MARKS[code];
  }
  return key;
}

/** `layoutKey` lower-cased, for the Ctrl keys, which take a letter in either case. */
export function chordKey(e: Pick<KeyboardEvent, "key" | "code">): string {
  return layoutKey({ key: e.key, code: e.code }).toLowerCase();
}

/** The digit of a digit key, by its position first (AZERTY sends "&" or "é" there without Shift). */
export function digitKey(e: Pick<KeyboardEvent, "key" | "code">): number | null {
  const byCode = /^Digit([0-9])$/.exec(e.code ?? "");
  if (byCode) return Number(byCode[1]);
  return /^[0-9]$/.test(e.key) ? Number(e.key) : null;
}
