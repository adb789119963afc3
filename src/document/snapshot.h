#pragma once
#include "regmap/regmap.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Document {

using Words = std::vector<std::uint16_t>;

// Register words read from the module, by function and address: what a dump is made of and
// what a load compares with. Whoever reads the module (kv7310ctl's line, the window's
// transaction) fills it block by block.
class Snapshot
{
public:
    void put(int function, int address, std::uint16_t value) { m_words[{function, address}] = value; }
    // The `count` words of a block read from `address`.
    void putBlock(int function, int address, const Words &words);
    // The element's words (its row's width of them), or nullopt when they were not all read.
    std::optional<Words> words(const RegMap::Element &e) const;

private:
    std::map<std::pair<int, int>, std::uint16_t> m_words;
};

// One block read: function (3 or 4), first register, count.
struct Block
{
    int function;
    int address;
    int count;
};

// The fewest block reads that cover `elements`: neighbours merge while every register between
// them belongs to a readable row of the same function, up to 125 registers a read.
std::vector<Block> PlanReads(const std::vector<RegMap::Element> &elements);

} // namespace Document
