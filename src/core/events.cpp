/*
 * Passes an event and its JSON payload to the shell's windows: emit_all gives no label, emit_to
 * names one.
 */
#include "core/events.hpp"

#include "core/app.hpp"
#include "platform/shell.hpp"

namespace vesk::core {

void emit_all(App& app, const std::string& event, const std::string& payload_json) {
  (void)app.shell().windows().emit(event, payload_json, std::nullopt);
}

void emit_to(App& app, const std::string& label, const std::string& event, const std::string& payload_json) {
  (void)app.shell().windows().emit(event, payload_json, label);
}

}  // namespace vesk::core
