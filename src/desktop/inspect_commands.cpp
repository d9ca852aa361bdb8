#include "desktop/inspect_commands.hpp"

#include <filesystem>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/args.hpp"
#include "core/command.hpp"
#include "core/reply.hpp"
#include "core/runtime.hpp"
#include "desktop/address_policy.hpp"
#include "desktop/blocking_lane.hpp"
#include "desktop/favicon_cache.hpp"
#include "desktop/git_info.hpp"
#include "desktop/path_info.hpp"
#include "platform/processes.hpp"

namespace vesk::desktop {
namespace {

// Icon calls at once on the blocking pool (of four threads); one may wait minutes on its host.
constexpr std::size_t kIconCallsAtOnce = 2;

core::Reply favicon_get(const core::Call& c) {
  auto url = core::arg_string(c, "url");
  if (!url) return core::reply_error(url.error());
  auto host = favicon_host(*url);
  if (!host) return core::reply_null();
  const std::filesystem::path data_dir = std::filesystem::path(c.app.state()->db_path).parent_path();
  if (data_dir.empty()) return core::reply_error(error_message("No data folder."));
  // With at-rest encryption on, the cache is keyed under the app data key; locked, there is none
  // to name the files with, and no icon.
  auto current = current_icon_cache_keys(c.app);
  if (!current) return core::reply_null();
  std::optional<IconCacheKeys> keys = std::move(*current);
  static BlockingLane lane(kIconCallsAtOnce);
  lane.run(c.app.runtime(), [respond = c.respond_later, cache = data_dir / "favicons", host = *host,
                             keys = std::move(keys)] {
    try {
      auto icon = favicon_worker(cache, host, production_fetch_context(), keys ? &*keys : nullptr);
      respond(icon ? core::reply_string(*icon) : core::reply_null());
    } catch (const std::exception& e) {
      respond(core::reply_error(error_message(e.what())));
    }
  });
  return core::deferred_reply();
}

// Different folders, and the same one, run in parallel; a fault of the task answers null.
core::Reply git_info(const core::Call& c) {
  auto path = core::arg_path(c, "path");
  if (!path) return core::reply_error(path.error());
  platform::Processes& processes = c.app.platform().processes;
  c.app.runtime().spawn_blocking([respond = c.respond_later, &processes, path = *path] {
    try {
      respond(core::reply_json(git_info_json(git_info_worker(processes, path))));
    } catch (const std::exception&) {
      respond(core::reply_null());
    }
  });
  return core::deferred_reply();
}

}  // namespace

void register_inspect_commands(core::CommandTable& t) {
  t.bind("favicon_get", favicon_get);
  t.bind("git_info", git_info);
  t.bind("path_info", [](const core::Call& c) {
    auto path = core::arg_path(c, "path");
    if (!path) return core::reply_error(path.error());
    return core::reply_json(path_info_json(path_info(*path)));
  });
}

}  // namespace vesk::desktop
