// The name a session's folder goes by: its project's title when one links it.
import { baseName, sameFolder } from "../format/paths";
import { itemPath } from "../store/itemEdits";
import type { Item } from "../store/types";

export function projectTitleOf(items: Item[], folder: string | null | undefined): string {
  if (!folder || folder.trim() === "") return "unknown";
  const project = items.find((it) => {
    if (it.kind !== "project") return false;
    const path = itemPath(it);
    return path !== null && sameFolder(path, folder);
  });
  const title = project?.title.trim() ?? "";
  return title !== "" ? project!.title : baseName(folder);
}
