#pragma once
#include "regmap/regmap.h"

#include <QJsonValue>
#include <QString>
#include <map>
#include <optional>
#include <vector>

class Link;

// Register words read from the module, by function and address.
class Snapshot
{
public:
    void put(int function, int address, std::uint16_t value) { m_words[{function, address}] = value; }
    // The element's words, or nullopt when they were not read.
    std::optional<std::vector<std::uint16_t>> words(const RegMap::Element &e) const;

private:
    std::map<std::pair<int, int>, std::uint16_t> m_words;
};

// One block read: function, first register, count.
struct Block
{
    int function;
    int address;
    int count;
};

// The fewest block reads that cover `elements`: neighbours merge while every register between
// them belongs to a readable row of the same function.
std::vector<Block> PlanReads(const std::vector<RegMap::Element> &elements);
// Reads the blocks into `snapshot`; false (link error set) at the first failure.
bool ReadAll(Link &link, const std::vector<RegMap::Element> &elements, Snapshot &snapshot);

// The value as the window shows it: tenths in their shortest text, "错误" for a failed reading,
// codes as their list text, an empty text for a resistance that does not fit.
QString ValueText(const RegMap::Element &e, const std::vector<std::uint16_t> &words);
// The same for a JSON document: numbers as numbers, codes and marks as texts, null for nothing.
QJsonValue ValueJson(const RegMap::Element &e, const std::vector<std::uint16_t> &words);

// A value from a file or the command line as the element's words; `why` says what is wrong.
std::optional<std::vector<std::uint16_t>> EncodeValue(const RegMap::Element &e, const QJsonValue &value,
                                                      QString &why);
// A command-line text as the JSON value it stands for: a number for numeric registers, else text.
QJsonValue ArgumentValue(const RegMap::Element &e, const QString &text);

QString KeyText(const RegMap::Element &e);
bool IsWritable(const RegMap::Element &e);
