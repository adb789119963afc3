#pragma once
#include "module/host.h"
#include "regmap/regmap.h"

#include <string_view>

// A row's request as its register map entry names it: the map gives address, count and the read
// function; the row adds which write it is and whether the station box or station 00 gets it.
// A name the map does not hold, a channel it does not have or a function the register does not
// take does not compile.
namespace Map {

namespace detail {
consteval RegMap::Named element(std::string_view name)
{
    return RegMap::ElementNamed(name);
}
consteval int readFunction(const RegMap::Row &row)
{
    if (row.readFunction == 0) throw "the register cannot be read";
    return row.readFunction;
}
consteval int writeFunction(const RegMap::Row &row, std::uint8_t fn)
{
    if (!(row.writeFunctions & fn)) throw "the register does not take that write";
    return fn == RegMap::Fn::Write06 ? 0x06 : 0x10;
}
consteval const RegMap::Row &perChannel(std::string_view entry)
{
    const RegMap::Row &row = RegMap::Entry(entry);
    if (row.count != 4) throw "the channel selection picks one of four";
    return row;
}
} // namespace detail

// One element ("ch3", "b_value").
consteval Request Read(std::string_view name, Station station = Station::Box)
{
    const RegMap::Named e = detail::element(name);
    return {detail::readFunction(*e.row), e.row->address + e.index * e.row->width, e.row->width, 0, station};
}
consteval Request Write(std::string_view name, Station station = Station::Box)
{
    const RegMap::Named e = detail::element(name);
    return {detail::writeFunction(*e.row, RegMap::Fn::Write06), e.row->address + e.index * e.row->width,
            e.row->width, 0, station};
}
// The element of the channel selection ("analog_type#").
consteval Request ReadChannel(std::string_view entry)
{
    const RegMap::Row &row = detail::perChannel(entry);
    return {detail::readFunction(row), row.address, row.width, row.width};
}
consteval Request WriteChannel(std::string_view entry)
{
    const RegMap::Row &row = detail::perChannel(entry);
    return {detail::writeFunction(row, RegMap::Fn::Write06), row.address, row.width, row.width};
}
// Every element of an entry in one request, read on through the entry `through` when given.
consteval Request ReadAll(std::string_view entry, std::string_view through = {},
                          Station station = Station::Box)
{
    const RegMap::Row &row = RegMap::Entry(entry);
    const RegMap::Row &last = through.empty() ? row : RegMap::Entry(through);
    if (last.address < row.address || last.readFunction != row.readFunction) throw "not one block";
    return {detail::readFunction(row), row.address, last.address + last.count * last.width - row.address, 0,
            station};
}
consteval Request WriteAll(std::string_view entry)
{
    const RegMap::Row &row = RegMap::Entry(entry);
    return {detail::writeFunction(row, RegMap::Fn::Write10), row.address, row.count * row.width};
}

// The map entry a request reads or writes (its first register's); nullptr for a row without one.
const RegMap::Row *EntryOf(const Request &req);

// The code of the entry chosen in the row's list, by its map entry's code list; nullptr when no
// entry is chosen.
const RegMap::Code *ChosenCode(ModuleHost &host, const Operation &row);
// Writes the code of the list's entry: refuses without an entry chosen (DataCase untouched),
// stores code 0 and sends to the row's register.
void WriteCode(ModuleHost &host, const Operation &row);
// Sends the chosen entry's code to the row's register of channel `channel`.
void SendCode(ModuleHost &host, const Operation &row, int channel);
// The list of the row shows the entry of the code in the low byte of register 0 (the high byte is
// ignored); a code its map entry does not list leaves the list without a choice.
void DecodeCode(ModuleHost &host, const Operation &row, const QByteArray &reply);

} // namespace Map
