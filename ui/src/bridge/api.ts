// One typed method per native command, with the argument keys the page sends.
import { invokeCommand as call } from "./invoke";
import { settleSaves } from "./pendingSaves";
import { agentFilesMemo, clearAgentFilesMemo } from "./agentFilesMemo";
import type {
  AppInfo, Item, ItemInput, Link, LockConfig, SecurityStatus, Settings, VaultStatus,
} from "../wire/items";
import type {
  AgentFile, AgentFileList, BackupEntry, ClaudeContext, DbInfo, DetectedTools, GitInfo,
  HealthEntry, ImportEntry, LaunchMode, PathInfo, SearchHit, SecretPlain, SessionOverview,
  SessionStats, SessionSummary, TotpCheck, TotpCode, Transcript,
} from "../wire/records";

type Stats = Record<string, SessionStats>;
type Wire = Omit<Settings, "appearance"> & { appearance: unknown };

async function clearingMemo<T>(work: Promise<T>): Promise<T> {
  const result = await work;
  clearAgentFilesMemo();
  return result;
}

/** One link; or, with `add` and `remove` lists, every change of item `a` in one transaction, answered with its links. */
function linkAdd(a: string, b: string): Promise<null>;
function linkAdd(a: string, changes: { add: string[]; remove: string[] }): Promise<Link[]>;
function linkAdd(a: string, b: string | { add: string[]; remove: string[] }): Promise<null | Link[]> {
  return typeof b === "string" ? call<null>("link_add", { a, b }) : call<Link[]>("link_add", { a, add: b.add, remove: b.remove });
}

export const api = {
  favicon: (url: string) => call<string | null>("favicon_get", { url }),
  agentFiles: (cwds: string[], includeProjectInstructions = false) =>
    agentFilesMemo(cwds, includeProjectInstructions, () =>
      call<AgentFileList>("agent_files", { cwds, includeProjectInstructions })),
  saveAgentFile: (
    path: string, content: string, expected: string | null, cwds: string[],
    includeProjectInstructions = false,
  ) => clearingMemo(call<AgentFile>("agent_file_save", {
    path, content, expected, cwds, includeProjectInstructions,
  })),
  createAgentSkill: (base: string, name: string, description: string, content: string, cwds: string[]) =>
    clearingMemo(call<AgentFile>("agent_skill_create", { base, name, description, content, cwds })),
  items: () => call<Item[]>("items_list"),
  createItem: (input: ItemInput) => call<Item>("item_create", { input }),
  updateItem: (id: string, patch: ItemInput) => call<Item>("item_update", { id, patch }),
  deleteItem: (id: string) => call<null>("item_delete", { id }),
  getItem: (id: string) => call<Item>("item_get", { id }),
  bin: () => call<Item[]>("bin_list"),
  binRestore: (id: string) => call<Item>("bin_restore", { id }),
  binPurge: (id: string) => call<null>("bin_purge", { id }),
  binEmpty: () => call<number>("bin_empty"),
  stickyOpen: (id: string) => call<null>("sticky_open", { id }),
  stickyClose: (id: string) => call<null>("sticky_close", { id }),
  links: () => call<Link[]>("links_list"),
  linkAdd,
  linkRemove: (a: string, b: string) => call<null>("link_remove", { a, b }),
  vaultStatus: () => call<VaultStatus>("vault_status"),
  vaultSetup: (password: string) => call<VaultStatus>("vault_setup", { password }),
  vaultUnlock: (password: string) => call<VaultStatus>("vault_unlock", { password }),
  vaultLock: () => call<VaultStatus>("vault_lock"),
  vaultChangePassword: (current: string, next: string) =>
    call<VaultStatus>("vault_change_password", { current, next }),
  vaultReveal: (id: string) => call<SecretPlain>("vault_reveal", { id }),
  vaultCopy: (id: string, field: string) => call<number>("vault_copy", { id, field }),
  settings: () => call<Wire>("settings_get"),
  saveSettings: (settings: Settings | Wire) => call<Wire>("settings_set", { settings }),
  copy: (text: string) => call<null>("clipboard_write", { text }),
  terminal: (path: string, title?: string) => call<null>("launch_terminal", { path, title }),
  claude: (path: string, mode: LaunchMode, session?: string, title?: string) =>
    call<null>("launch_claude", { path, mode, session, title }),
  codex: (path: string, mode: LaunchMode, session?: string, title?: string) =>
    call<null>("launch_codex", { path, mode, session, title }),
  editor: (path: string) => call<null>("launch_editor", { path }),
  reveal: (path: string) => call<null>("reveal_path", { path }),
  openUrl: (url: string) => call<null>("open_url", { url }),
  openPath: (path: string) => call<null>("open_path", { path }),
  pathInfo: (path: string) => call<PathInfo>("path_info", { path }),
  gitInfo: (path: string) => call<GitInfo | null>("git_info", { path }),
  tools: () => call<DetectedTools>("detect_tools"),
  readFile: (path: string) => call<string>("read_text_file", { path }),
  writeFile: (path: string, content: string) => call<null>("write_text_file", { path, content }),
  claudeOverview: () => call<SessionOverview>("claude_overview"),
  claudeSessions: (cwd: string) => call<SessionSummary[]>("claude_sessions", { cwd }),
  claudeRecent: (limit?: number) => call<SessionSummary[]>("claude_recent", { limit }),
  claudeStats: (cwds: string[]) => call<Stats>("claude_stats", { cwds }),
  claudeTranscript: (file: string, limit?: number) =>
    call<Transcript>("claude_transcript", { file, limit }),
  claudeContext: (cwd?: string | null) => call<ClaudeContext>("claude_context", { cwd: cwd ?? null }),
  agentOverview: () => call<SessionOverview>("agent_overview"),
  agentSessions: (cwd: string) => call<SessionSummary[]>("agent_sessions", { cwd }),
  agentRecent: (limit?: number) => call<SessionSummary[]>("agent_recent", { limit }),
  agentStats: (cwds: string[]) => call<Stats>("agent_stats", { cwds }),
  agentTranscript: (file: string, limit?: number) =>
    call<Transcript>("agent_transcript", { file, limit }),
  appInfo: () => call<AppInfo>("app_info"),
  securityStatus: () => call<SecurityStatus>("security_status"),
  securityConfigure: (config: LockConfig, password?: string | null) =>
    call<SecurityStatus>("security_configure", { config, password: password ?? null }),
  appUnlock: (password: string) => call<SecurityStatus>("app_unlock", { password }),
  appUnlockPin: (pin: string) => call<SecurityStatus>("app_unlock_pin", { pin }),
  // Typing waiting to be saved goes out first: the locked app refuses it.
  appLock: () => settleSaves().then(() => call<SecurityStatus>("app_lock")),
  appTouch: () => call<null>("app_touch"),
  pinSet: (password: string, pin: string) => call<SecurityStatus>("pin_set", { password, pin }),
  pinClear: () => call<SecurityStatus>("pin_clear"),
  importReadFile: (path: string) => call<string>("import_read_file", { path }),
  vaultImport: (entries: ImportEntry[]) => call<number>("vault_import", { entries }),
  importDeleteFile: (path: string) => call<null>("import_delete_file", { path }),
  importReadBytes: (path: string) => call<string>("import_read_bytes", { path }),
  vaultTotp: (id: string) => call<TotpCode | null>("vault_totp", { id }),
  vaultTotpCheck: (secret: string) => call<TotpCheck>("vault_totp_check", { secret }),
  quickOpen: () => call<null>("quick_open"),
  vaultHealth: () => call<HealthEntry[]>("vault_health"),
  wallpaperImport: (path: string) => call<string>("wallpaper_import", { path }),
  imageDataUrl: (path: string) => call<string>("image_data_url", { path }),
  dbInfo: () => call<DbInfo>("db_info"),
  backup: (dest: string) => call<null>("backup_db", { dest }),
  backupExport: (path: string, password?: string | null) =>
    call<null>("backup_export", { path, password: password ?? null }),
  backupRestore: (path: string, password?: string | null) =>
    call<null>("backup_restore", { path, password: password ?? null }),
  backupNow: () => call<BackupEntry>("backup_now"),
  backupList: () => call<BackupEntry[]>("backup_list"),
  backupSetPassword: (password: string | null) => call<null>("backup_set_password", { password }),
  searchAll: (query: string, limit = 20) => call<SearchHit[]>("search_all", { query, limit }),
};

export type Api = typeof api;
