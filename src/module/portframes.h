#pragma once
#include "module/formtable.h"
#include "module/mapped.h"
#include "regmap/regmap.h"

#include <QCoreApplication>

#include <array>
#include <cstddef>

// The frames of a module port's line settings ("波特率", "停止位", "校验"), laid out alike in the
// main window and in COMM2; their lists hold the map's code lists.
namespace PortFrames {

constexpr const char *Baud = RegMap::ListText<RegMap::BaudRates>;
constexpr const char *Stop = RegMap::ListText<RegMap::StopBits>;
constexpr const char *Parity = RegMap::ListText<RegMap::Parities>;

// The three frames stacked from (left, top), each with its write button, list and read button;
// the lists take the given names.
constexpr std::array<ControlRow, 12> Rows(int left, int top, const char *baud, const char *stop,
                                          const char *parity)
{
    // clang-format off
    return {{
        {Kind::Frame, "Frame7", nullptr, QT_TRANSLATE_NOOP("Form", "波特率"), left, top, 3135, 855, 10.5},
        {Kind::Button, "Command6", "Frame7", QT_TRANSLATE_NOOP("Form", "设置"), 120, 360, 735, 375},
        {Kind::Combo, baud, "Frame7", "", 960, 360, 1215, 330, 10.5, Look::None, QT_TRANSLATE_NOOP("Form", "PC不支持43000"), Baud},
        {Kind::Button, "Command7", "Frame7", QT_TRANSLATE_NOOP("Form", "读取"), 2280, 360, 735, 375},

        {Kind::Frame, "Frame24", nullptr, QT_TRANSLATE_NOOP("Form", "停止位"), left, top + 960, 3135, 855, 10.5},
        {Kind::Button, "Command64", "Frame24", QT_TRANSLATE_NOOP("Form", "设置"), 120, 360, 735, 375},
        {Kind::Combo, stop, "Frame24", "", 960, 360, 1215, 330, 10.5, Look::None, QT_TRANSLATE_NOOP("Form", "PC端不支持1.5，可使用2.0停止位测试"), Stop},
        {Kind::Button, "Command65", "Frame24", QT_TRANSLATE_NOOP("Form", "读取"), 2280, 360, 735, 375},

        {Kind::Frame, "Frame23", nullptr, QT_TRANSLATE_NOOP("Form", "校验"), left, top + 1920, 3135, 795, 10.5},
        {Kind::Button, "Command60", "Frame23", QT_TRANSLATE_NOOP("Form", "设置"), 120, 240, 735, 375},
        {Kind::Combo, parity, "Frame23", "", 960, 240, 1095, 330, 10.5, Look::None, nullptr, Parity},
        {Kind::Button, "Command57", "Frame23", QT_TRANSLATE_NOOP("Form", "读取"), 2280, 240, 735, 375},
    }};
    // clang-format on
}

// The baud frames' "设置": an entry outside the register's code range (listed as "不支持") is
// refused as no choice is ("请先选择"), and nothing goes to the module.
inline void WriteBaud(ModuleHost &host, const Operation &row)
{
    const RegMap::Code *code = Map::ChosenCode(host, row);
    if (code && !RegMap::CodeAllowed(*Map::EntryOf(row.request), code->value)) {
        host.tell(QCoreApplication::translate("Module", "请先选择\r\n"));
        return;
    }
    Map::WriteCode(host, row);
}

// One table of a window's own rows followed by the port frames.
template <std::size_t N, std::size_t M>
constexpr std::array<ControlRow, N + M> Join(const std::array<ControlRow, N> &own,
                                             const std::array<ControlRow, M> &frames)
{
    std::array<ControlRow, N + M> all{};
    for (std::size_t i = 0; i < N; ++i)
        all[i] = own[i];
    for (std::size_t i = 0; i < M; ++i)
        all[N + i] = frames[i];
    return all;
}

} // namespace PortFrames
