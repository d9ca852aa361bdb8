/*
 * Builds a native file chooser from the options and turns its response into paths. Two ways of
 * running it share make_dialog and answer: run_file_dialog holds its caller in a nested main loop,
 * while show_file_dialog returns at once and passes the result to a callback. Either way the
 * reference from make_dialog is released after the paths have been read.
 */
#include "platform/gtk/file_dialog.hpp"

namespace vesk::platform::gtk {
namespace {

GtkFileChooserNative* make_dialog(GtkWindow* parent, const FileDialogOptions& o) {
  // Save is tested first, so options with both save and directory set give a save dialog.
  const GtkFileChooserAction action = o.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = o.title.empty() ? (o.save ? "Save" : "Open") : o.title.c_str();
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, o.multiple && !o.save);
  if (o.save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!o.default_path.empty()) {
    // A bare name such as notes.txt only fills in the name field; /tmp/notes.txt has a slash and
    // is handed over as a path.
    if (o.save && o.default_path.find('/') == std::string::npos) {
      gtk_file_chooser_set_current_name(chooser, o.default_path.c_str());
    } else {
      gtk_file_chooser_set_filename(chooser, o.default_path.c_str());
    }
  }
  for (const auto& [name, extensions] : o.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name.c_str());
    // Extensions come without their dot: txt becomes the pattern *.txt.
    for (const auto& ext : extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    // The chooser takes over the new filter's floating reference, so there is nothing to release
    // here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
  return dialog;
}

DialogAnswer answer(GtkFileChooserNative* dialog, int response) {
  // Cancelling or closing the dialog is a success without a value, not an error.
  if (response != GTK_RESPONSE_ACCEPT) return std::optional<std::vector<std::string>>{};
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
  for (GSList* f = files; f != nullptr; f = f->next) {
    paths.emplace_back(static_cast<char*>(f->data));
    g_free(f->data);
  }
  g_slist_free(files);
  // An accepted dialog may still yield no local path. Treating that as cancelled means a list that
  // is present has at least one entry, which the page bridge counts on when it takes front().
  if (paths.empty()) return std::optional<std::vector<std::string>>{};
  return std::optional<std::vector<std::string>>(std::move(paths));
}

}  // namespace

DialogAnswer run_file_dialog(GtkWindow* parent, const FileDialogOptions& options) {
  GtkFileChooserNative* dialog = make_dialog(parent, options);
  const int response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog));
  DialogAnswer out = answer(dialog, response);
  g_object_unref(dialog);
  return out;
}

void show_file_dialog(GtkWindow* parent, const FileDialogOptions& options, std::function<void(DialogAnswer)> done) {
  GtkFileChooserNative* dialog = make_dialog(parent, options);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // The callback moves to the heap because this function returns before the user answers; the
  // response handler deletes it and releases the dialog.
  auto* callback = new std::function<void(DialogAnswer)>(std::move(done));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, int response, gpointer p) {
                     auto* cb = static_cast<std::function<void(DialogAnswer)>*>(p);
                     (*cb)(answer(GTK_FILE_CHOOSER_NATIVE(d), response));
                     delete cb;
                     g_object_unref(d);
                   }),
                   callback);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace vesk::platform::gtk
