// The one fuzzy score every filtered list of the page ranks by. Fixed
// constants, so the same query always orders the same way.

const WORD_BREAKS = new Set([" ", "\t", "\n", "\r", "\f", "\v", "-", "_", "/", "\\", ".", ":", "·"]);

function isWordStart(text: string, at: number): boolean {
  if (at === 0) return true;
  const before = text[at - 1];
  return WORD_BREAKS.has(before) || /\s/.test(before);
}

/** Score of one lower-case term in the lower-case text, or -1 when it doesn't occur. */
export function matchTerm(term: string, text: string): number {
  const at = text.indexOf(term);
  if (at >= 0) {
    let score = 1000 - 2 * at;
    if (isWordStart(text, at)) score += 250;
    if (at === 0) score += 100;
    return score;
  }
  let from = 0;
  let previous = -1;
  let gaps = 0;
  for (let i = 0; i < term.length; i++) {
    const found = text.indexOf(term[i], from);
    if (found < 0) return -1;
    if (previous >= 0) gaps += found - previous - 1;
    previous = found;
    from = found + 1;
  }
  return Math.max(1, 400 - 8 * gaps);
}

/** Sum of the term scores less a small length penalty; negative when any term is missing. */
export function matchScore(query: string, text: string): number {
  const terms = query.toLowerCase().split(/\s+/).filter((t) => t !== "");
  if (terms.length === 0) return 0;
  const lower = text.toLowerCase();
  let sum = 0;
  for (const term of terms) {
    const score = matchTerm(term, lower);
    if (score < 0) return -1;
    sum += score;
  }
  return sum - 0.05 * text.length;
}
