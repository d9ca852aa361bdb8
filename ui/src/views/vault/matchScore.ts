// The page's fuzzy score, as the command palette ranks with it. Kept here
// until the palette's shared copy lands; then this file goes.

const WORD_START = new Set([" ", "\t", "\n", "-", "_", "/", "\\", ".", ":", "·"]);

export function matchTerm(term: string, text: string): number {
  const at = text.indexOf(term);
  if (at >= 0) {
    let score = 1000 - 2 * at;
    if (at === 0 || WORD_START.has(text[at - 1]) || /\s/.test(text[at - 1])) score += 250;
    if (at === 0) score += 100;
    return score;
  }
  let from = 0;
  let previous = -1;
  let gaps = 0;
  for (const ch of term) {
    const found = text.indexOf(ch, from);
    if (found < 0) return -1;
    if (previous >= 0) gaps += found - previous - 1;
    previous = found;
    from = found + ch.length;
  }
  return Math.max(1, 400 - 8 * gaps);
}

export function matchScore(query: string, text: string): number {
  const terms = query.toLowerCase().split(/\s+/).filter((t) => t !== "");
  if (terms.length === 0) return 0;
  const lower = text.toLowerCase();
  let sum = 0;
  for (const term of terms) {
    const s = matchTerm(term, lower);
    if (s < 0) return -1;
    sum += s;
  }
  return sum - 0.05 * text.length;
}
