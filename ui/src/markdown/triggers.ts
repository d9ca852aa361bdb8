// Where the writer's menus open: after "[[" for links, after "/" for commands.

export interface Trigger {
  start: number;
  query: string;
}

export const LINK_QUERY_MAX = 80;

// Both look back from the caret only as far as a menu's query can reach, so a key in a long note
// costs the same as in a short one.
export function linkTrigger(text: string, caret: number): Trigger | null {
  const from = Math.max(0, caret - LINK_QUERY_MAX - 2);
  const found = text.slice(from, caret).lastIndexOf("[[");
  if (found < 0) return null;
  const start = from + found;
  const query = text.slice(start + 2, caret);
  if (query.includes("]]") || query.includes("\n") || query.length > LINK_QUERY_MAX) return null;
  return { start, query };
}

const WORD_CHAR = /[A-Za-z0-9]/;
const BEFORE_SLASH = /[\s(]/;

export function slashTrigger(text: string, caret: number): Trigger | null {
  let slash = caret - 1;
  while (slash >= 0 && WORD_CHAR.test(text[slash])) slash--;
  if (slash < 0 || text[slash] !== "/") return null;
  if (slash > 0 && !BEFORE_SLASH.test(text[slash - 1])) return null;
  return { start: slash, query: text.slice(slash + 1, caret) };
}
