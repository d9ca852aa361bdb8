#pragma once
// The native folders' floors and the check that every include runs down them. A folder includes
// itself and the folders below it; the backends include only the platform, the context and util.
// Tests and their fixtures are left out: they may reach any floor.

#include <string>
#include <vector>

namespace vesk::testing {

// One sentence per include that runs up or sideways, or per folder that is on no floor, for the
// sources under `src_root` (the tree's `src/`), in path order.
std::vector<std::string> layer_violations(const std::string& src_root);

}  // namespace vesk::testing
