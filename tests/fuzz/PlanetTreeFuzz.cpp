// The tile tree file on any bytes, for every maximum level and both options; every node's
// parent comes before it.
#include "planet/PlanetFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TileFileRecord record;
    ReadTileFileRecord(data, size, size % 97, record);
    for (int maxLevel = 8; maxLevel <= 15; ++maxLevel) {
        TileTree tree;
        const bool options = (maxLevel & 1) != 0;
        if (ReadTileTree(data, size, maxLevel, options, !options, tree) != TileTreeStatus::Ok)
            continue;
        for (size_t i = 0; i < tree.nodes.size(); ++i) {
            const TileTreeNode& node = tree.nodes[i];
            if (node.parent >= static_cast<int>(i) || node.level < 9 || node.level > 14)
                std::abort();
        }
    }
    return 0;
}
