#pragma once
// The check that every source declares in its folder's namespace: `src/<folder>/` in
// `vesk::<folder>` (or a namespace inside it), `src/platform/<backend>/` in
// `vesk::platform::<backend>`. A block that only forward-declares another folder's types may name
// that folder's namespace. One exception: `core/error.hpp` keeps the error type every floor names
// in `vesk` itself.

#include <string>
#include <vector>

namespace vesk::testing {

// The namespace the sources of `rel` (a path under src/) declare in; empty at the top (main.cpp).
std::string folder_namespace(const std::string& rel);

// One sentence per block of a source under `src_root` that declares in another namespace, in
// path order.
std::vector<std::string> namespace_violations(const std::string& src_root);

}  // namespace vesk::testing
