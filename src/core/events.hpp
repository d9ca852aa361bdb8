#pragma once
// Events to the page. Failures to emit are dropped.

#include <string>

namespace vesk::core {

class App;

void emit_all(App& app, const std::string& event, const std::string& payload_json = "null");
void emit_to(App& app, const std::string& label, const std::string& event, const std::string& payload_json = "null");

}  // namespace vesk::core
