/*
 * Stores register words by function and address, and plans the block reads that fetch them. A
 * caller passes elements to PlanReads, reads each block, stores it with putBlock and takes whole
 * values out with words(). Registers read only to bridge a gap are stored like the others.
 */
#include "document/snapshot.h"

#include <algorithm>

using namespace RegMap;

namespace Document {
namespace {

constexpr int MaxReadCount = 125;

bool readable(int address, int function)
{
    const Row *row = RowAt(address, function);
    return row && row->readFunction == function;
}

} // namespace

void Snapshot::putBlock(int function, int address, const Words &words)
{
    for (size_t k = 0; k < words.size(); ++k)
        put(function, address + static_cast<int>(k), words[k]);
}

std::optional<Words> Snapshot::words(const Element &e) const
{
    Words out;
    for (int k = 0; k < e.row->width; ++k) {
        const auto it = m_words.find({e.row->readFunction, e.address + k});
        // One missing register voids the value, so a caller never gets half of a value that spans
        // several words.
        if (it == m_words.end()) return std::nullopt;
        out.push_back(it->second);
    }
    return out;
}

std::vector<Block> PlanReads(const std::vector<Element> &elements)
{
    std::vector<std::pair<int, int>> wanted; // function, address of every register
    for (const Element &e : elements)
        if (e.row->readFunction != 0)
            for (int k = 0; k < e.row->width; ++k)
                wanted.emplace_back(e.row->readFunction, e.address + k);
    // Sorted by function, then address, a register can only extend the last block. Duplicates go
    // because elements may be asked for twice.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    std::vector<Block> blocks;
    for (const auto &[function, address] : wanted) {
        if (!blocks.empty()) {
            Block &last = blocks.back();
            const int end = last.address + last.count;
            // The difference is one less than the count: from address 0, register 124 still fits
            // and makes 125, while 125 starts a new block.
            bool bridge = last.function == function && address - last.address < MaxReadCount;
            // Registers 10 and 13 become one read of four only if 11 and 12 are both readable. For
            // direct neighbours the loop has nothing to test.
            for (int a = end; bridge && a < address; ++a)
                bridge = readable(a, function);
            if (bridge) {
                last.count = address - last.address + 1;
                continue;
            }
        }
        blocks.push_back({function, address, 1});
    }
    return blocks;
}

} // namespace Document
