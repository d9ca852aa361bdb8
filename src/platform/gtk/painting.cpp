/*
 * One probe for a render node drives two choices: an environment variable for the process and a
 * feature switched on in a view's settings. The decisions themselves are plain functions of
 * booleans, kept apart from the code that applies them.
 */
#include "platform/gtk/painting.hpp"

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace vesk::platform::gtk {

namespace {
constexpr const char* kCpuPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
constexpr std::string_view kDamageCompositing = "UseDamagingInformationForCompositing";
}  // namespace

bool wants_cpu_painting(bool has_render_node, bool set) { return !has_render_node && !set; }

bool wants_damage_compositing(bool has_render_node) { return !has_render_node; }

bool has_render_node(std::string_view dri_dir) {
  // The view may lack a terminating null, so it is copied for the C call.
  DIR* dir = ::opendir(std::string(dri_dir).c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    // A prefix match on seven characters: "renderD128" counts, "card0" doesn't.
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

void choose_painting() {
  // Any existing value counts as set, even an empty one.
  if (wants_cpu_painting(has_render_node(), std::getenv(kCpuPainting) != nullptr)) ::setenv(kCpuPainting, "1", 0);
}

WebKitFeature* find_feature(WebKitFeatureList* features, std::string_view identifier) {
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (identifier == webkit_feature_get_identifier(feature)) return feature;
  }
  return nullptr;
}

void choose_compositing(WebKitSettings* settings) {
  if (!wants_damage_compositing(has_render_node())) return;
  WebKitFeatureList* all = webkit_settings_get_all_features();
  // The feature belongs to the list, so it is used before the list is released.
  if (WebKitFeature* damage = find_feature(all, kDamageCompositing)) webkit_settings_set_feature_enabled(settings, damage, TRUE);
  webkit_feature_list_unref(all);
}

}  // namespace vesk::platform::gtk
