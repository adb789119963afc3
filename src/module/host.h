#pragma once
#include "module/formtable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>

// What a group of module operations needs from the window it lives in: the request/reply
// cycle and its controls, found by objectName.
class ModuleHost
{
public:
    virtual ~ModuleHost() = default;

    virtual void setDataCase(int code) = 0;
    // Frames and sends a request (station and PDU); refuses with its own message when the port
    // is closed.
    virtual void SendCmd(const QByteArray &request) = 0;
    // The station byte of the station box as two hex digits; empty (after telling the user)
    // when the box holds no number.
    virtual QString stationPrefix() = 0;
    // A message box with only an OK button and no icon.
    virtual void tell(const QString &text) = 0;

    virtual QString text(const char *control) const = 0;
    virtual void setText(const char *control, const QString &text) = 0;
    // Selection index of a list, -1 when nothing is chosen. An editable list whose text is not
    // exactly one of its entries counts as no choice.
    virtual int listIndex(const char *control) const = 0;
    // Chooses the entry at `index` (by position: a list may hold the same text twice); -1 clears
    // the selection and the text.
    virtual void setListIndex(const char *control, int index) = 0;
    virtual void setEnabled(const char *control, bool enabled) = 0;

    // The values the module requires with a restart and with the reset of its communication
    // settings; the reset's reply is judged by the same value.
    virtual std::uint16_t restartGuard() const = 0;
    virtual std::uint16_t commResetGuard() const = 0;
};

// Which station a request goes to.
enum class Station { Box, Zero };

// A request as the module's register map names it. Per-channel requests address
// `base + step * i` for the channel selection i; step 0 means not per channel.
struct Request
{
    int function; // 03, 04, 06, 10 (hex)
    int base;     // first register
    int count;    // registers
    int step = 0;
    Station station = Station::Box;
};

// How a read blanks its controls before it sends.
enum class Blank { Space, Empty, List };

struct Operation;
using Click = void (*)(ModuleHost &host, const Operation &row);
using Decode = void (*)(ModuleHost &host, const Operation &row, const QByteArray &reply);

// One button: its reply code, its request, the controls it fills or takes its values from (in
// register order, separated by '|'), and what its click and its reply do.
struct Operation
{
    const char *button;
    int code; // stored in DataCase; 0 for writes
    Request request;
    const char *fields;
    Click click;
    Decode decode = nullptr; // none for writes
    Blank blank = Blank::Space;
    const char *labels = nullptr; // writes: what the user calls each field, in messages
};

// Events of a list that run a rule of the group, as a user's choice does.
namespace ListEvent {
constexpr unsigned Click = 1u << 0;      // an entry chosen from the list
constexpr unsigned TextChange = 1u << 1; // the text typed or set
constexpr unsigned FocusLoss = 1u << 2;
} // namespace ListEvent

struct ListHook
{
    const char *list;
    unsigned events;
    void (*run)(ModuleHost &host);
};

// One source of module operations: its controls, its buttons and the rules its lists run.
struct ModuleGroup
{
    const char *name;
    std::span<const ControlRow> controls;
    std::span<const Operation> operations;
    std::span<const ListHook> hooks = {};
};

// The objectNames a row's `fields` lists.
QStringList Fields(const Operation &row);

// Reply positions 3 + 2k and 4 + 2k hold register k, ahead of the two CRC bytes; a register the
// reply does not carry decodes to nothing, so its field keeps its cleared text.
bool HasRegister(const QByteArray &reply, int k);
std::uint8_t HighByte(const QByteArray &reply, int k);
std::uint8_t LowByte(const QByteArray &reply, int k);

// The channel selection of CHx, or nullopt after telling the user "请先选择通道".
std::optional<int> SelectedChannel(ModuleHost &host);
// True (after telling the user "请先选择" and a line break) when `list` has no entry chosen.
bool RefuseWithoutEntry(ModuleHost &host, const char *list);

// The request of a row for channel `channel` (ignored unless per channel): station and PDU, `data`
// appended; empty after the station box refused.
QByteArray RequestOf(ModuleHost &host, const Request &req, int channel, const QByteArray &data = {});
// The register of a row for channel `channel`.
int RegisterOf(const Request &req, int channel);

// What a failed write of `row` is called in its message box, before the reason: the row's one
// label ("B值设置失败"), else its frame's caption ("波特率设置失败"), else its button's ("重启模块失败").
QString WriteFailureTitle(const ModuleGroup &group, const Operation &row);

// Blanks every field of a row the way the row says.
void BlankFields(ModuleHost &host, const Operation &row);

// Generic clicks.
namespace Clicks {
// Code, blank, refuse without a channel (per-channel rows), send.
void Read(ModuleHost &host, const Operation &row);
// Code, refuse without a channel, blank, send.
void ReadCheckFirst(ModuleHost &host, const Operation &row);
// Code 0, every field encoded as a word (the user hears which one is bad, and nothing is sent),
// refuse without a channel, send the words high byte first after the register (function 06) or
// after count and byte count (function 10).
void WriteScaled(ModuleHost &host, const Operation &row, double scale, int min, int max); // see EncodeWord
void WriteTenths(ModuleHost &host, const Operation &row); // text × 10, signed word
void WriteWhole(ModuleHost &host, const Operation &row);  // text as it is, signed word
} // namespace Clicks

// A box text as a word: a decimal number times `scale`, halves to even, within min..max
// (negative values go out as two's complement). Empty after telling the user what is wrong.
std::optional<std::uint16_t> EncodeWord(ModuleHost &host, const QString &text, const QString &label,
                                        double scale, int min, int max);
// Writes `words` to the row's register(s) of channel `channel`.
void SendWords(ModuleHost &host, const Operation &row, int channel, const QList<std::uint16_t> &words);

// Generic decoders: register k of the reply goes to field k of the row.
namespace Decoders {
// Register k of the reply, as text(high, low), into field k of the row, while the reply holds it.
template <class F> void EachRegister(ModuleHost &host, const Operation &row, const QByteArray &reply, F text)
{
    const QStringList fields = Fields(row);
    for (int k = 0; k < int(fields.size()); ++k) {
        if (!HasRegister(reply, k)) return;
        host.setText(fields[k].toLatin1().constData(), text(HighByte(reply, k), LowByte(reply, k)));
    }
}
// Signed word ÷ 10, shortest text.
void Tenths(ModuleHost &host, const Operation &row, const QByteArray &reply);
// Signed word, whole number.
void Signed(ModuleHost &host, const Operation &row, const QByteArray &reply);
// Unsigned word, whole number.
void Unsigned(ModuleHost &host, const Operation &row, const QByteArray &reply);
} // namespace Decoders
