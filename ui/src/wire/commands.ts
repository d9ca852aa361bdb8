// The program's command names, exactly as the native dispatcher knows them.

export const COMMAND_NAMES = [
  "favicon_get", "agent_files", "agent_file_save", "agent_skill_create",
  "items_list", "item_create", "item_update", "item_delete", "item_get",
  "bin_list", "bin_restore", "bin_purge", "bin_empty",
  "sticky_open", "sticky_close",
  "links_list", "link_add", "link_remove",
  "vault_status", "vault_setup", "vault_unlock", "vault_lock", "vault_change_password",
  "vault_reveal", "vault_copy",
  "settings_get", "settings_set",
  "clipboard_write", "launch_terminal", "launch_claude", "launch_codex", "launch_editor",
  "reveal_path", "open_url", "open_path", "path_info", "git_info", "detect_tools",
  "read_text_file", "write_text_file",
  "claude_overview", "claude_sessions", "claude_recent", "claude_stats", "claude_transcript",
  "claude_context",
  "agent_overview", "agent_sessions", "agent_recent", "agent_stats", "agent_transcript",
  "app_info", "security_status", "security_configure", "app_unlock", "app_unlock_pin",
  "app_lock", "app_touch", "pin_set", "pin_clear",
  "import_read_file", "vault_import", "import_delete_file", "import_read_bytes",
  "vault_totp", "vault_totp_check", "quick_open", "vault_health",
  "wallpaper_import", "image_data_url", "db_info",
  "backup_db", "backup_export", "backup_restore", "backup_now", "backup_list",
  "backup_set_password", "search_all",
] as const;

export type CommandName = (typeof COMMAND_NAMES)[number];

/** The commands that pass while the app is locked. */
export const ALLOWED_WHILE_LOCKED: readonly CommandName[] = [
  "security_status", "app_unlock", "app_unlock_pin", "app_touch", "app_lock", "app_info",
  "settings_get",
];

export const APP_LOCKED = "Vesk is locked.";
export const VAULT_LOCKED = "The lockbox is locked.";
export const SOMETHING_WRONG = "Something went wrong.";
