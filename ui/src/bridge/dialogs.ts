// File and folder pickers. A browser has none, so a text prompt stands in.
import { frameworkOp } from "./framework";
import { inShell } from "./ipc";

interface Filter {
  name: string;
  extensions: string[];
}

export const SAMPLE_FOLDER = "C:\\Users\\sam\\code\\vesk";

async function openDialog(title: string, directory: boolean, filters: Filter[]): Promise<string | null> {
  const picked = await frameworkOp("dialog_open", { title, directory, filters });
  return typeof picked === "string" ? picked : null;
}

function ask(title: string, fallback: string): string | null {
  const answer = window.prompt(title, fallback);
  return typeof answer === "string" && answer.trim() !== "" ? answer.trim() : null;
}

export function chooseFolder(title = "Choose a folder"): Promise<string | null> {
  if (!inShell) return Promise.resolve(ask(title, SAMPLE_FOLDER));
  return openDialog(title, true, []);
}

export function chooseFile(title = "Choose a file"): Promise<string | null> {
  if (!inShell) return Promise.resolve(ask(title, ""));
  return openDialog(title, false, []);
}

export function chooseWallpaper(title = "Choose a wallpaper"): Promise<string | null> {
  if (!inShell) return Promise.resolve(ask(title, "wallpaper.jpg"));
  return openDialog(title, false, [
    { name: "Images", extensions: ["png", "jpg", "jpeg", "webp", "gif", "bmp", "avif"] },
  ]);
}

export function choosePasswordExport(): Promise<string | null> {
  if (!inShell) return Promise.resolve(null);
  return openDialog("Choose a password export", false, [
    { name: "Password exports", extensions: ["csv", "json", "xml", "txt", "1pux", "zip"] },
    { name: "All files", extensions: ["*"] },
  ]);
}

const BACKUP_FILTER: Filter = { name: "Vesk backup", extensions: ["veskbk"] };

export async function chooseBackupExport(defaultName: string): Promise<string | null> {
  if (!inShell) return ask("Export a backup as", defaultName);
  const picked = await frameworkOp("dialog_save", { title: "Export a backup", defaultPath: defaultName, filters: [BACKUP_FILTER] });
  return typeof picked === "string" ? picked : null;
}

export function chooseBackupRestore(defaultName: string): Promise<string | null> {
  if (!inShell) return Promise.resolve(ask("Restore from", defaultName));
  return openDialog("Restore from a backup", false, [BACKUP_FILTER, { name: "All files", extensions: ["*"] }]);
}
