#pragma once
// The one window the context declares: `main`, created hidden; the page shows it once loaded.

#include "platform/windows.hpp"

namespace vesk::context {

platform::WindowOptions main_window_options();

}  // namespace vesk::context
