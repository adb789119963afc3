/*
 * Fills the snapshot block by block; what was stored before a failed read stays there when it
 * returns false.
 */
#include "values.h"

#include "link.h"

bool ReadAll(Link &link, const std::vector<RegMap::Element> &elements, Snapshot &snapshot)
{
    for (const Block &b : PlanReads(elements)) {
        std::vector<std::uint16_t> words;
        if (!link.read(b.function, b.address, b.count, words)) return false;
        snapshot.putBlock(b.function, b.address, words);
    }
    return true;
}
