/*
 * Defines the fixed list of command names, each with where it runs, and the shorter list of those
 * that read the agents' sessions. CommandTable::bind accepts only names from the first list and
 * copies the run mode from it, and fill_placeholders walks the same list to answer for names
 * without a handler. reads_sessions answers from the second list alone.
 */
#include "core/command.hpp"

namespace vesk::core {

// Adding a command means raising the bound here and in the header's declaration too. Too small a
// bound doesn't compile; too large a one leaves trailing entries with a null name, which the
// comparison in bind can't take. Moving a name from Task to Main also takes respond_later and
// own_args away from its body.
const CommandName kCommandNames[78] = {
    {"settings_get", RunOn::Task}, {"settings_set", RunOn::Task}, {"app_info", RunOn::Task},
    {"quick_open", RunOn::Main}, {"sticky_open", RunOn::Main}, {"sticky_close", RunOn::Main},
    {"item_create", RunOn::Task}, {"item_update", RunOn::Task}, {"item_delete", RunOn::Task},
    {"item_get", RunOn::Task}, {"items_list", RunOn::Task}, {"bin_list", RunOn::Task},
    {"bin_restore", RunOn::Task}, {"bin_purge", RunOn::Task}, {"bin_empty", RunOn::Task},
    {"link_add", RunOn::Task}, {"link_remove", RunOn::Task}, {"links_list", RunOn::Task},
    {"db_info", RunOn::Task}, {"search_all", RunOn::Task},
    {"vault_setup", RunOn::Task}, {"vault_unlock", RunOn::Task}, {"vault_lock", RunOn::Task},
    {"vault_status", RunOn::Task}, {"vault_change_password", RunOn::Task}, {"vault_reveal", RunOn::Task},
    {"vault_copy", RunOn::Task}, {"vault_totp", RunOn::Task}, {"vault_totp_check", RunOn::Task},
    {"vault_health", RunOn::Task}, {"vault_import", RunOn::Task}, {"import_read_file", RunOn::Task},
    {"import_read_bytes", RunOn::Task}, {"import_delete_file", RunOn::Task},
    {"security_configure", RunOn::Task}, {"security_status", RunOn::Task}, {"app_unlock", RunOn::Task},
    {"app_unlock_pin", RunOn::Task}, {"app_lock", RunOn::Task}, {"app_touch", RunOn::Task},
    {"pin_set", RunOn::Task}, {"pin_clear", RunOn::Task},
    {"backup_now", RunOn::Task}, {"backup_list", RunOn::Task}, {"backup_export", RunOn::Task},
    {"backup_db", RunOn::Task}, {"backup_set_password", RunOn::Task}, {"backup_restore", RunOn::Task},
    {"claude_sessions", RunOn::Task}, {"claude_stats", RunOn::Task}, {"claude_recent", RunOn::Task},
    {"claude_overview", RunOn::Task}, {"claude_transcript", RunOn::Task}, {"claude_context", RunOn::Task},
    {"agent_sessions", RunOn::Task}, {"agent_recent", RunOn::Task}, {"agent_overview", RunOn::Task},
    {"agent_stats", RunOn::Task}, {"agent_transcript", RunOn::Task}, {"agent_files", RunOn::Main},
    {"agent_file_save", RunOn::Main}, {"agent_skill_create", RunOn::Main},
    {"launch_claude", RunOn::Task}, {"launch_codex", RunOn::Task}, {"launch_editor", RunOn::Task},
    {"launch_terminal", RunOn::Task}, {"detect_tools", RunOn::Task}, {"open_path", RunOn::Task},
    {"open_url", RunOn::Task}, {"reveal_path", RunOn::Task}, {"clipboard_write", RunOn::Task},
    {"read_text_file", RunOn::Task}, {"write_text_file", RunOn::Task}, {"image_data_url", RunOn::Task},
    {"wallpaper_import", RunOn::Task}, {"path_info", RunOn::Task}, {"favicon_get", RunOn::Task},
    {"git_info", RunOn::Task},
};

// Each of these is a Task command in the list above. The compiler doesn't tie the two lists
// together, so a renamed command must be changed in both, or reads_sessions answers false for it.
const char* const kSessionReads[11] = {
    "claude_sessions", "claude_stats",     "claude_recent", "claude_overview", "claude_transcript", "agent_sessions",
    "agent_recent",    "agent_overview",   "agent_stats",   "agent_transcript", "search_all",
};

// Compares whole names by content: agent_recent is found, agent_files isn't, and an unknown name
// simply gives false.
bool reads_sessions(std::string_view name) {
  for (const char* read : kSessionReads)
    if (name == read) return true;
  return false;
}

}  // namespace vesk::core
