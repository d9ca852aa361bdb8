// The name a session's folder goes by: its project's title when one links it.
import { baseName, folderKey } from "../format/paths";
import { itemPath } from "../store/itemEdits";
import type { Item } from "../store/types";

const byFolder = new WeakMap<Item[], Map<string, Item>>();

/**
 * The first project of the list for each folder key. Made once per items list (the store gives a
 * new list when an item changes), so a view asking for every session's folder pays one pass.
 */
export function projectsByFolder(items: Item[]): Map<string, Item> {
  let map = byFolder.get(items);
  if (!map) {
    map = new Map();
    for (const it of items) {
      if (it.kind !== "project" || it.deletedAt) continue;
      const path = itemPath(it);
      if (path === null) continue;
      const key = folderKey(path);
      if (!map.has(key)) map.set(key, it);
    }
    byFolder.set(items, map);
  }
  return map;
}

export function projectTitleOf(items: Item[], folder: string | null | undefined): string {
  if (!folder || folder.trim() === "") return "unknown";
  const project = projectsByFolder(items).get(folderKey(folder));
  const title = project?.title.trim() ?? "";
  return title !== "" ? project!.title : baseName(folder);
}
