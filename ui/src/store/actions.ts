// Actions that the native events, the keys and the new-item menu share.
import { useStore } from "./store";
import { chooseFolder } from "../bridge/dialogs";
import { baseName } from "../format/paths";

export const STICKY_COLORS = ["butter", "peach", "rose", "mint", "sky", "lilac", "sand", "graphite"] as const;

export async function newNote(title = ""): Promise<void> {
  const item = await useStore.getState().create({ kind: "note", title });
  if (item) useStore.getState().go({ view: "notes", id: item.id, tab: "fresh" });
}

/** The colour after the newest sticky's, so a row of new stickies cycles through them all. */
export function nextStickyColor(items: { kind: string; createdAt: number; data: Record<string, unknown> }[]): string {
  let newest: (typeof items)[number] | undefined;
  for (const it of items) {
    if (it.kind === "sticky" && (!newest || it.createdAt > newest.createdAt)) newest = it;
  }
  if (!newest) return "butter";
  const at = STICKY_COLORS.indexOf(newest.data?.color as (typeof STICKY_COLORS)[number]);
  return STICKY_COLORS[((at < 0 ? 0 : at) + 1) % STICKY_COLORS.length];
}

export async function newSticky(): Promise<void> {
  const color = nextStickyColor(useStore.getState().items);
  const item = await useStore.getState().create({
    kind: "sticky",
    data: { color, collapsed: false, onTop: true },
  });
  if (item) useStore.getState().go({ view: "stickies", id: item.id });
}

export async function linkFolder(): Promise<void> {
  const path = await chooseFolder("Link a folder");
  if (!path) return;
  const title = baseName(path);
  const item = await useStore.getState().create({ kind: "folder", title, data: { path } });
  if (!item) return;
  useStore.getState().go({ view: "folders", id: item.id });
  useStore.getState().toast(`Linked ${title}`);
}
