// The fuzzy score every filtered list of the page ranks by: negative when the
// text doesn't match, higher for earlier, word-start and tighter matches.

export const SUBSTRING_FLOOR = 500;

const WORD_BREAK = new Set([" ", "\t", "\n", "\r", "-", "_", "/", "\\", ".", ":", "·"]);

export function matchTerm(term: string, text: string): number {
  const c = text.indexOf(term);
  if (c >= 0) {
    // Found as written, however far into a long text, it stays above any scattered match (at most 400).
    let score = Math.max(SUBSTRING_FLOOR, 1000 - 2 * c);
    if (c === 0 || WORD_BREAK.has(text[c - 1]) || /\s/.test(text[c - 1])) score += 250;
    if (c === 0) score += 100;
    return score;
  }
  let at = 0;
  let gaps = 0;
  let previous = -1;
  for (const ch of term) {
    const found = text.indexOf(ch, at);
    if (found < 0) return -1;
    if (previous >= 0) gaps += found - previous - 1;
    previous = found;
    at = found + ch.length;
  }
  return Math.max(1, 400 - 8 * gaps);
}

export function queryTerms(query: string): string[] {
  return query.toLowerCase().split(/\s+/).filter((t) => t !== "");
}

export function matchScore(query: string, text: string): number {
  return matchTermsScore(queryTerms(query), text.toLowerCase(), text.length);
}

/** The score for terms already split, against a text already lower-cased (`length` is the original's). */
export function matchTermsScore(terms: string[], lower: string, length: number): number {
  if (terms.length === 0) return 0;
  let sum = 0;
  for (const term of terms) {
    const s = matchTerm(term, lower);
    if (s < 0) return -1;
    sum += s;
  }
  return sum - 0.05 * length;
}
