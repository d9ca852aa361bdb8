/*
 * Holds the table of command names, each with where it runs, and tells which commands read agent
 * sessions. The two tables are separate: reads_sessions looks only at kSessionReads and does not
 * check that a name is a command. A name in the second table must be spelled as in the first, or
 * the answer for that command becomes false.
 */
#include "core/command.hpp"

namespace vesk::app {

// The size is written out: a 79th entry does not compile, while removing one without lowering the
// number leaves an entry at the end initialised from empty braces. Six commands are marked Main:
// quick_open, sticky_open, sticky_close, agent_files, agent_file_save and agent_skill_create; the
// others are marked Task.
const core::CommandName kCommandNames[78] = {
    {"settings_get", core::RunOn::Task}, {"settings_set", core::RunOn::Task}, {"app_info", core::RunOn::Task},
    {"quick_open", core::RunOn::Main}, {"sticky_open", core::RunOn::Main}, {"sticky_close", core::RunOn::Main},
    {"item_create", core::RunOn::Task}, {"item_update", core::RunOn::Task}, {"item_delete", core::RunOn::Task},
    {"item_get", core::RunOn::Task}, {"items_list", core::RunOn::Task}, {"bin_list", core::RunOn::Task},
    {"bin_restore", core::RunOn::Task}, {"bin_purge", core::RunOn::Task}, {"bin_empty", core::RunOn::Task},
    {"link_add", core::RunOn::Task}, {"link_remove", core::RunOn::Task}, {"links_list", core::RunOn::Task},
    {"db_info", core::RunOn::Task}, {"search_all", core::RunOn::Task},
    {"vault_setup", core::RunOn::Task}, {"vault_unlock", core::RunOn::Task}, {"vault_lock", core::RunOn::Task},
    {"vault_status", core::RunOn::Task}, {"vault_change_password", core::RunOn::Task}, {"vault_reveal", core::RunOn::Task},
    {"vault_copy", core::RunOn::Task}, {"vault_totp", core::RunOn::Task}, {"vault_totp_check", core::RunOn::Task},
    {"vault_health", core::RunOn::Task}, {"vault_import", core::RunOn::Task}, {"import_read_file", core::RunOn::Task},
    {"import_read_bytes", core::RunOn::Task}, {"import_delete_file", core::RunOn::Task},
    {"security_configure", core::RunOn::Task}, {"security_status", core::RunOn::Task}, {"app_unlock", core::RunOn::Task},
    {"app_unlock_pin", core::RunOn::Task}, {"app_lock", core::RunOn::Task}, {"app_touch", core::RunOn::Task},
    {"pin_set", core::RunOn::Task}, {"pin_clear", core::RunOn::Task},
    {"backup_now", core::RunOn::Task}, {"backup_list", core::RunOn::Task}, {"backup_export", core::RunOn::Task},
    {"backup_db", core::RunOn::Task}, {"backup_set_password", core::RunOn::Task}, {"backup_restore", core::RunOn::Task},
    {"claude_sessions", core::RunOn::Task}, {"claude_stats", core::RunOn::Task}, {"claude_recent", core::RunOn::Task},
    {"claude_overview", core::RunOn::Task}, {"claude_transcript", core::RunOn::Task}, {"claude_context", core::RunOn::Task},
    {"agent_sessions", core::RunOn::Task}, {"agent_recent", core::RunOn::Task}, {"agent_overview", core::RunOn::Task},
    {"agent_stats", core::RunOn::Task}, {"agent_transcript", core::RunOn::Task}, {"agent_files", core::RunOn::Main},
    {"agent_file_save", core::RunOn::Main}, {"agent_skill_create", core::RunOn::Main},
    {"launch_claude", core::RunOn::Task}, {"launch_codex", core::RunOn::Task}, {"launch_editor", core::RunOn::Task},
    {"launch_terminal", core::RunOn::Task}, {"detect_tools", core::RunOn::Task}, {"open_path", core::RunOn::Task},
    {"open_url", core::RunOn::Task}, {"reveal_path", core::RunOn::Task}, {"clipboard_write", core::RunOn::Task},
    {"read_text_file", core::RunOn::Task}, {"write_text_file", core::RunOn::Task}, {"image_data_url", core::RunOn::Task},
    {"wallpaper_import", core::RunOn::Task}, {"path_info", core::RunOn::Task}, {"favicon_get", core::RunOn::Task},
    {"git_info", core::RunOn::Task},
};

// A new command that reads sessions must be added here by hand, since nothing derives this list
// from the names: search_all is in it without an agent prefix, and claude_context is not in it in
// spite of its prefix.
const char* const kSessionReads[11] = {
    "claude_sessions", "claude_stats",     "claude_recent", "claude_overview", "claude_transcript", "agent_sessions",
    "agent_recent",    "agent_overview",   "agent_stats",   "agent_transcript", "search_all",
};

// Compares characters, not pointers, and the whole name with its case; an empty or unknown name
// gives false after all eleven are tried.
bool reads_sessions(std::string_view name) {
  for (const char* read : kSessionReads)
    if (name == read) return true;
  return false;
}

}  // namespace vesk::app
