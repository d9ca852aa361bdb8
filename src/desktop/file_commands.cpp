/*
 * Connects command names to the file functions. A handler reads its arguments from the call,
 * replies with the argument's error before any file is touched, and otherwise wraps the function's
 * result as a reply.
 */
#include "desktop/file_commands.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/args.hpp"
#include "core/command.hpp"
#include "core/reply.hpp"
#include "desktop/image_files.hpp"
#include "desktop/text_files.hpp"

namespace vesk::desktop {

using core::Call;
using core::reply_error;

namespace {

// Shared by the handlers whose result is a string; the error must be ruled out before `*r` is
// read.
core::Reply reply_text(Result<std::string>&& r) {
  if (!r) return reply_error(r.error());
  return core::reply_string(*r);
}

}  // namespace

void register_file_commands(core::CommandTable& t) {
  t.bind("read_text_file", [](const Call& c) {
    auto path = core::arg_path(c, "path");
    if (!path) return reply_error(path.error());
    return reply_text(read_text_file(*path));
  });
  t.bind("write_text_file", [](const Call& c) {
    auto path = core::arg_path(c, "path");
    if (!path) return reply_error(path.error());
    auto content = core::arg_string(c, "content");
    if (!content) return reply_error(content.error());
    // A write has no value to return, so success is a unit reply.
    return core::reply_unit(write_text_file(*path, *content));
  });
  t.bind("image_data_url", [](const Call& c) {
    auto path = core::arg_path(c, "path");
    if (!path) return reply_error(path.error());
    return reply_text(image_data_url(*path));
  });
  t.bind("wallpaper_import", [](const Call& c) {
    auto path = core::arg_path(c, "path");
    if (!path) return reply_error(path.error());
    // The database path is looked up per call, not at registration.
    return reply_text(wallpaper_import(*path, c.app.state()->db_path));
  });
}

}  // namespace vesk::desktop
