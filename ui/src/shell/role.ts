// Which window this page is: decided once, before the first render.

export type RootKind = "quick" | "sticky" | "main";

export function decideRole(label: string | undefined, search: string): string {
  if (label !== undefined) return label;
  const query = new URLSearchParams(search);
  if (query.has("quick")) return "quick";
  const sticky = query.get("sticky");
  if (sticky) return `sticky-${sticky}`;
  return "main";
}

export function rootKind(role: string): RootKind {
  if (role === "quick") return "quick";
  if (role.startsWith("sticky-")) return "sticky";
  return "main";
}

/** The item id of a sticky-note window: everything after "sticky-". */
export function stickyItemId(role: string): string {
  return role.slice(7);
}
