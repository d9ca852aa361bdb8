#pragma once
// Native open, save and folder dialogs (GtkFileChooserNative, so portals are used where present).

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "platform/shell.hpp"

namespace vesk::platform::gtk {

using DialogAnswer = PResult<std::optional<std::vector<std::string>>>;

// Main thread; runs the dialog modally and gives the chosen paths, none when cancelled.
DialogAnswer run_file_dialog(GtkWindow* parent, const FileDialogOptions& options);

// Main thread; shows the dialog and answers later through `done`.
void show_file_dialog(GtkWindow* parent, const FileDialogOptions& options, std::function<void(DialogAnswer)> done);

}  // namespace vesk::platform::gtk
