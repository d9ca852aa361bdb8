// Which dropped paths are folders, and the words the filing dialog uses.
import { baseName } from "../format/paths";
import type { PathInfo } from "../wire/records";

/** Keeps, in order, the paths path_info calls folders; a failed call drops its path. */
export async function keepFolders(paths: string[], info: (path: string) => Promise<PathInfo>): Promise<string[]> {
  const answers = await Promise.all(paths.map((p) => info(p).then((i) => i.isDir === true, () => false)));
  return paths.filter((_, i) => answers[i]);
}

export function dropTitle(folders: string[]): string {
  return folders.length === 1 ? `File “${baseName(folders[0])}”` : `File ${folders.length} folders`;
}

export function dropLede(folders: string[]): string {
  return folders.length === 1 ? folders[0] : folders.map(baseName).join(", ");
}

export function filedText(folders: string[]): string {
  return folders.length === 1 ? `Filed ${baseName(folders[0])}` : `Filed ${folders.length} folders`;
}
