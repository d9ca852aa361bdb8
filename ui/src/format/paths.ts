// Paths of either platform's style.

const TRAILING_SEPARATORS = /[\\/]+$/;

export function baseName(path: string): string {
  const parts = path.replace(TRAILING_SEPARATORS, "").split(/[\\/]/);
  const last = parts[parts.length - 1];
  return last === "" ? path : last;
}

export function parentFolder(path: string): string {
  const trimmed = path.replace(TRAILING_SEPARATORS, "");
  const at = Math.max(trimmed.lastIndexOf("\\"), trimmed.lastIndexOf("/"));
  return at > 0 ? trimmed.slice(0, at) : trimmed;
}

/** A Windows folder text: not starting with "/", with a drive letter or a "\\". */
function isWindowsPath(path: string): boolean {
  const t = path.trim();
  return !t.startsWith("/") && (/^[A-Za-z]:/.test(t) || t.includes("\\"));
}

/** The Windows folder key: its file systems ignore case. */
function windowsFolderKey(path: string): string {
  return path.trim().replace(/\\/g, "/").replace(/\/+$/, "").toLowerCase();
}

/** The identity of a folder text, as the native side matches sessions to projects: Linux folders differ by case. */
export function folderKey(path: string): string {
  return isWindowsPath(path) ? windowsFolderKey(path) : path.trim().replace(/\/+$/, "");
}

export function sameFolder(a: string, b: string): boolean {
  if (!a || !b) return false;
  return folderKey(a) === folderKey(b);
}

export function pathSeparator(folder: string): string {
  return folder.includes("\\") ? "\\" : "/";
}
