#include "module/communication.h"

#include "module/mapped.h"
#include "module/portframes.h"

#include <QCoreApplication>

namespace Communication {
namespace {

// The PC cannot run 43000 baud: the main port's list never rests on it.
constexpr int Baud43000 = RegMap::PositionOf(RegMap::BaudRates, RegMap::BaudCodeOf(43000));
constexpr int Baud9600 = RegMap::PositionOf(RegMap::BaudRates, RegMap::BaudCodeOf(9600));

// clang-format off
constexpr ControlRow kOwnControls[] = {
    {Kind::Button, "Command59", nullptr, QT_TRANSLATE_NOOP("Form", "重启模块"), 8520, 1080, 1335, 615},
    {Kind::Button, "Command32", nullptr, QT_TRANSLATE_NOOP("Form", "复位通信参数"), 5760, 1320, 1335, 495, 9, Look::None,
     QT_TRANSLATE_NOOP("Form", "在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1 1")},

    {Kind::Frame, "Frame5", nullptr, QT_TRANSLATE_NOOP("Form", "站地址设置"), 240, 6720, 2910, 855, 10.5},
    {Kind::Button, "Command21", "Frame5", QT_TRANSLATE_NOOP("Form", "设置"), 75, 360, 855, 375},
    {Kind::TextBox, "fhGPRSaddr", "Frame5", "", 1035, 360, 855, 375, 0, Look::Center},
    {Kind::Button, "Command20", "Frame5", QT_TRANSLATE_NOOP("Form", "读取"), 1935, 360, 855, 375},

    {Kind::Frame, "Frame11", nullptr, "ID", 240, 8760, 2895, 810, 10.5},
    {Kind::TextBox, "random_ID", "Frame11", "", 105, 315, 1695, 375, 0, Look::Center, QT_TRANSLATE_NOOP("Form", "随机ID，会重复")},
    {Kind::Button, "Command58", "Frame11", QT_TRANSLATE_NOOP("Form", "读取"), 1920, 315, 855, 375},
};
// clang-format on
// "波特率" at (3360, 7800), "停止位" and "校验" below it.
constexpr auto kControls = PortFrames::Join(std::to_array(kOwnControls),
                                            PortFrames::Rows(3360, 7800, "bt", "usart_stop", "usart_PS"));

// The station address is a whole 16-bit number; anything else is refused before it could go out
// taken modulo 65536.
void writeStation(ModuleHost &host, const Operation &row)
{
    Clicks::WriteScaled(host, row, 1, 0, 65535);
}

void decodeBaud(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    Map::DecodeCode(host, row, reply);
    ApplyBaudRule(host);
}

void restart(ModuleHost &host, const Operation &row)
{
    host.setDataCase(row.code);
    SendWords(host, row, 0, {host.restartGuard()});
}

void reset(ModuleHost &host, const Operation &row)
{
    host.setDataCase(row.code);
    SendWords(host, row, 0, {host.commResetGuard()});
}

// The module confirms the reset by echoing the request: its data bytes carry the guard value.
void decodeReset(ModuleHost &host, const Operation &, const QByteArray &reply)
{
    constexpr int EchoLength = 8; // station, 06, register, value, CRC
    if (reply.size() < EchoLength) return;
    const std::uint16_t guard = host.commResetGuard();
    if (static_cast<std::uint8_t>(reply[4]) == guard >> 8 &&
        static_cast<std::uint8_t>(reply[5]) == (guard & 0xFF))
        host.tell(QCoreApplication::translate("Module", "复位成功"));
}

using Map::DecodeCode;
using Map::Read;
using Map::Write;
using Map::WriteCode;

// clang-format off
const Operation kOperations[] = {
    // button     code  request                 fields        click              decode
    {"Command20",    9, Read("station"),        "fhGPRSaddr", Clicks::Read,      Decoders::Unsigned},
    {"Command21",    0, Write("station"),       "fhGPRSaddr", writeStation,      nullptr, Blank::Space, QT_TRANSLATE_NOOP("Form", "新站地址")},
    {"Command7",    10, Read("baud"),           "bt",         Clicks::Read,      decodeBaud, Blank::List},
    {"Command6",     0, Write("baud"),          "bt",         PortFrames::WriteBaud},
    {"Command58",   15, Read("id"),             "random_ID",  Clicks::Read,      Decoders::Unsigned},
    {"Command65",   50, Read("stop_bits"),      "usart_stop", Clicks::Read,      DecodeCode,   Blank::List},
    {"Command64",    0, Write("stop_bits"),     "usart_stop", WriteCode},
    {"Command57",   51, Read("parity"),         "usart_PS",   Clicks::Read,      DecodeCode,   Blank::List},
    {"Command60",    0, Write("parity"),        "usart_PS",   WriteCode},
    // Commands: a fixed guard value the module checks; only the reset's echo is judged.
    {"Command59",    0, Write("restart"),       nullptr,      restart},
    {"Command32",   17, Write("comm_reset"),    nullptr,      reset,             decodeReset},
};
// clang-format on

const ListHook kHooks[] = {
    {"bt", ListEvent::Click | ListEvent::TextChange | ListEvent::FocusLoss, ApplyBaudRule},
};

const ModuleGroup kGroup{"communication", kControls, kOperations, kHooks};

} // namespace

const ModuleGroup &Group()
{
    return kGroup;
}

void ApplyBaudRule(ModuleHost &host)
{
    if (host.listIndex("bt") == Baud43000) host.setListIndex("bt", Baud9600);
}

} // namespace Communication
