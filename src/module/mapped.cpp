/*
 * Ties an operation row to its register map entry, so that a list position is sent as that entry's
 * code and a replied code is shown as a list position.
 */
#include "module/mapped.h"

namespace Map {

const RegMap::Row *EntryOf(const Request &req)
{
    if (req.function == 0) return nullptr;
    // A write is looked up under read function 0x03, so a 0x06 request finds the same entry as the
    // read of that register.
    const int read = req.function == 0x03 || req.function == 0x04 ? req.function : 0x03;
    const RegMap::Row *row = RegMap::RowAt(req.base, read);
    return row ? row : RegMap::RowAt(req.base, 0); // the command registers
}

const RegMap::Code *ChosenCode(ModuleHost &host, const Operation &row)
{
    return RegMap::CodeAt(EntryOf(row.request)->codes, host.listIndex(row.fields));
}

void SendCode(ModuleHost &host, const Operation &row, int channel)
{
    if (const RegMap::Code *code = ChosenCode(host, row)) SendWords(host, row, channel, {code->value});
}

void WriteCode(ModuleHost &host, const Operation &row)
{
    if (RefuseWithoutEntry(host, row.fields)) return;
    host.setDataCase(0);
    SendCode(host, row, 0);
}

void DecodeCode(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    if (HasRegister(reply, 0))
        host.setListIndex(row.fields, RegMap::PositionOf(EntryOf(row.request)->codes, LowByte(reply, 0)));
}

} // namespace Map
