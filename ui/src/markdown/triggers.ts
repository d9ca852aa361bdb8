// Where the writer's menus open: after "[[" for links, after "/" for commands.

export interface Trigger {
  start: number;
  query: string;
}

export const LINK_QUERY_MAX = 80;

export function linkTrigger(text: string, caret: number): Trigger | null {
  const before = text.slice(0, caret);
  const start = before.lastIndexOf("[[");
  if (start < 0) return null;
  const query = before.slice(start + 2);
  if (query.includes("]]") || query.includes("\n") || query.length > LINK_QUERY_MAX) return null;
  return { start, query };
}

export function slashTrigger(text: string, caret: number): Trigger | null {
  const m = /(^|[\s(])\/([A-Za-z0-9]*)$/.exec(text.slice(0, caret));
  if (!m) return null;
  return { start: m.index + m[1].length, query: m[2] };
}
