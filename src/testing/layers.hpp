#pragma once
// The native folders' floors and the check that every include runs down them. A folder includes
// itself and the folders below it; the backends and the context include only the platform and util.
// Tests and their fixtures are left out: they may reach any floor.

#include <string>
#include <vector>

namespace vesk::testing {

// One sentence per include that runs up or sideways, or per folder that is on no floor, for the
// sources under `src_root` (the tree's `src/`), in path order.
std::vector<std::string> layer_violations(const std::string& src_root);

// One sentence per two folders that include each other, the top folders of `src/` (a backend
// inside `platform/` counts as `platform/`) and each tool of `tools/`, over the sources of the
// tree at `top_root` that are not tests nor in `src/testing/`: the first include each way.
std::vector<std::string> folder_cycles(const std::string& top_root);

}  // namespace vesk::testing
