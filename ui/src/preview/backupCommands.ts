// Backups in the preview: a list in memory; nothing is written.
import { type Handler, text } from "./handler";
import { backupName } from "./state";
import { samplePaths } from "./platform";

function folderOf(settings: Record<string, unknown>): string | null {
  const f = settings.backupFolder;
  return typeof f === "string" && f.trim() !== "" ? f : null;
}

export const backupCommands: Record<string, Handler> = {
  backup_db: (_st, args) => {
    console.info("[mock] backup_db", args);
    return null;
  },
  backup_export: (_st, args) => {
    console.info("[mock] backup_export", JSON.stringify({ path: args.path, sealed: args.password !== null }));
    return null;
  },
  backup_set_password: () => null,

  backup_restore(_st, args) {
    const path = text(args, "path");
    const password = args.password;
    console.info("[mock] backup_restore", JSON.stringify({ path }));
    if (path.endsWith(".sealed.veskbk") && (typeof password !== "string" || password === "")) {
      throw "This backup is sealed. Enter its password.";
    }
    return null;
  },

  backup_now(st) {
    const folder = folderOf(st.data.settings);
    if (!folder) throw "Choose a folder to keep copies in first.";
    const now = Date.now();
    const sep = samplePaths().sep;
    const entry = { path: `${folder.replace(/[\\/]+$/, "")}${sep}${backupName(now)}`, size: 286720, whenMs: now };
    const keep = Number(st.data.settings.backupKeep);
    st.mem.backups = [entry, ...st.mem.backups].slice(0, Math.max(1, Number.isFinite(keep) ? keep : 10));
    return entry;
  },

  backup_list: (st) => (folderOf(st.data.settings) ? [...st.mem.backups] : []),
};
