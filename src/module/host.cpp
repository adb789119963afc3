/*
 * Generic machinery behind the operation tables: a click sets the reply code, blanks or encodes
 * the row's fields, picks the channel, and passes through RequestOf to the host's SendCmd; a
 * decoder later writes the reply's registers back into the same fields. A row's data drives both
 * directions, so most buttons need no code of their own. A refusal (no channel, bad number, no
 * station) tells the user and ends the click before anything is sent.
 */
#include "module/host.h"

#include "rtu/numtext.h"
#include "rtu/pdu.h"

#include <QCoreApplication>

QStringList Fields(const Operation &row)
{
    // A row without fields gives an empty list, so the loops over fields simply do nothing for
    // command buttons.
    return row.fields ? QString::fromLatin1(row.fields).split(u'|') : QStringList();
}

bool HasRegister(const QByteArray &reply, int k)
{
    // The high byte at 3 + 2k, the low byte after it and two CRC bytes must all be there: register
    // 0 needs 7 bytes, register 1 needs 9. HighByte and LowByte do not check, so call this first.
    return reply.size() >= 4 + 2 * k + 1 + 2;
}

std::uint8_t HighByte(const QByteArray &reply, int k)
{
    return static_cast<std::uint8_t>(reply[3 + 2 * k]);
}

std::uint8_t LowByte(const QByteArray &reply, int k)
{
    return static_cast<std::uint8_t>(reply[4 + 2 * k]);
}

std::optional<int> SelectedChannel(ModuleHost &host)
{
    const int i = host.listIndex("CHx");
    // The list position is the channel number used in RegisterOf, so only 0 to 3 pass; -1 means
    // nothing is chosen.
    if (i < 0 || i > 3) {
        host.tell(QCoreApplication::translate("Module", "请先选择通道"));
        return std::nullopt;
    }
    return i;
}

bool RefuseWithoutEntry(ModuleHost &host, const char *list)
{
    if (host.listIndex(list) >= 0) return false;
    host.tell(QCoreApplication::translate("Module", "请先选择\r\n"));
    return true;
}

int RegisterOf(const Request &req, int channel)
{
    return req.base + req.step * channel;
}

QByteArray RequestOf(ModuleHost &host, const Request &req, int channel, const QByteArray &data)
{
    // A request to station zero does not consult the station box, so it goes out even when the box
    // holds no number.
    const QString prefix = req.station == Station::Zero ? QStringLiteral("00") : host.stationPrefix();
    if (prefix.isEmpty()) return {};
    const auto reg = static_cast<std::uint16_t>(RegisterOf(req, channel));
    // The prefix is hex text: "0A" becomes the single byte 10.
    QByteArray request(1, static_cast<char>(prefix.toUInt(nullptr, 16)));
    // Reads and multiple writes name their register count; a single write carries its value instead.
    if (req.function != Pdu::Fn::WriteSingle)
        request +=
            Pdu::Read(static_cast<std::uint8_t>(req.function), reg, static_cast<std::uint16_t>(req.count));
    else
        request += Pdu::WriteSingle(reg, 0).left(3);
    // Writing 5 to register 0x0010 of station 1 gives 01 06 00 10 00 05. The zero value passed to
    // WriteSingle is cut off by left(3), so `data` must supply the value. No CRC is added here;
    // SendCmd does the framing.
    return request + data;
}

QString WriteFailureTitle(const ModuleGroup &group, const Operation &row)
{
    const QString setFailed = QCoreApplication::translate("Module", "设置失败");
    // A label containing '|' names several fields and cannot serve as one title, so such a row
    // falls through to its frame's caption.
    if (row.labels && !QString::fromUtf8(row.labels).contains(u'|'))
        return QCoreApplication::translate("Form", row.labels) + setFailed;
    // A null name finds nothing, which is how a button placed directly on the window ends up with
    // its own caption in the title.
    const auto find = [&group](const char *name) -> const ControlRow * {
        for (const ControlRow &c : group.controls)
            if (name && c.name && qstrcmp(c.name, name) == 0) return &c;
        return nullptr;
    };
    const ControlRow *button = find(row.button);
    if (!button) return QString::fromLatin1(row.button) + QCoreApplication::translate("Module", "失败");
    if (const ControlRow *frame = find(button->parent)) {
        // "B值设置" fails as "B值设置失败"; a translated caption stands as it is.
        const QString source = QString::fromUtf8(frame->caption);
        QString name = QCoreApplication::translate("Form", frame->caption);
        if (name == source && source.endsWith(QStringLiteral("设置"))) name.chop(2);
        return name + setFailed;
    }
    return QCoreApplication::translate("Form", button->caption) +
           QCoreApplication::translate("Module", "失败");
}

void BlankFields(ModuleHost &host, const Operation &row)
{
    for (const QString &field : Fields(row)) {
        const QByteArray name = field.toLatin1();
        switch (row.blank) {
        case Blank::Space:
            host.setText(name.constData(), QStringLiteral(" "));
            break;
        case Blank::Empty:
            host.setText(name.constData(), QString());
            break;
        case Blank::List:
            host.setListIndex(name.constData(), -1);
            break;
        }
    }
}

namespace {
void send(ModuleHost &host, const Request &req, int channel, const QByteArray &data = {})
{
    const QByteArray request = RequestOf(host, req, channel, data);
    // An empty request means the station box was refused and the user already told.
    if (!request.isEmpty()) host.SendCmd(request);
}
} // namespace

namespace Clicks {

void Read(ModuleHost &host, const Operation &row)
{
    host.setDataCase(row.code);
    // Blanking comes before the channel check, so a click refused for want of a channel still
    // leaves the fields cleared. ReadCheckFirst reverses the two steps and keeps the old text in
    // that case.
    BlankFields(host, row);
    int channel = 0;
    if (row.request.step != 0) {
        const std::optional<int> i = SelectedChannel(host);
        if (!i) return;
        channel = *i;
    }
    send(host, row.request, channel);
}

void ReadCheckFirst(ModuleHost &host, const Operation &row)
{
    host.setDataCase(row.code);
    int channel = 0;
    if (row.request.step != 0) {
        const std::optional<int> i = SelectedChannel(host);
        if (!i) return;
        channel = *i;
    }
    BlankFields(host, row);
    send(host, row.request, channel);
}

void WriteScaled(ModuleHost &host, const Operation &row, double scale, int min, int max)
{
    // Always 0 here, whatever the row's own code.
    host.setDataCase(0);
    const QStringList fields = Fields(row);
    // The labels are translated as one string and split afterwards, so a translation must keep the
    // '|' separators and their order. Without labels the objectNames stand in.
    const QStringList labels =
        row.labels ? QCoreApplication::translate("Form", row.labels).split(u'|') : fields;
    QList<std::uint16_t> words;
    for (qsizetype k = 0; k < fields.size(); ++k) {
        const std::optional<std::uint16_t> w =
            EncodeWord(host, host.text(fields[k].toLatin1().constData()), labels.value(k), scale, min, max);
        if (!w) return; // one bad box stops the whole request
        words << *w;
    }
    int channel = 0;
    if (row.request.step != 0) {
        const std::optional<int> i = SelectedChannel(host);
        if (!i) return;
        channel = *i;
    }
    SendWords(host, row, channel, words);
}

void WriteTenths(ModuleHost &host, const Operation &row)
{
    // The limits are in scaled units: the user may enter -3276.8 to 3276.7, and 23.5 goes out as
    // 235.
    WriteScaled(host, row, 10, -32768, 32767);
}

void WriteWhole(ModuleHost &host, const Operation &row)
{
    WriteScaled(host, row, 1, -32768, 32767);
}

} // namespace Clicks

std::optional<std::uint16_t> EncodeWord(ModuleHost &host, const QString &text, const QString &label,
                                        double scale, int min, int max)
{
    const std::optional<double> x = ParseDecimal(text);
    if (!x) {
        host.tell(label + QCoreApplication::translate("Module", "必须是数字"));
        return std::nullopt;
    }
    // Rounding comes before the range check, and the check before the cast to int, so a huge
    // number is refused rather than overflowing. With scale 10, 0.25 becomes 2.5 and rounds to 2.
    const double n = RoundHalfEven(*x * scale);
    if (n < min || n > max) {
        // Dividing by the scale shows the limits in the unit the user types.
        host.tell(label + QCoreApplication::translate("Module", "超出范围(") +
                  NumberText(float(min / scale)) + QStringLiteral("~") + NumberText(float(max / scale)) +
                  QStringLiteral(")"));
        return std::nullopt;
    }
    // The mask yields two's complement: -5 becomes 0xFFFB, while 65535 stays 0xFFFF.
    return static_cast<std::uint16_t>(static_cast<int>(n) & 0xFFFF);
}

void SendWords(ModuleHost &host, const Operation &row, int channel, const QList<std::uint16_t> &words)
{
    QByteArray data;
    // Function 10 carries a byte count ahead of the values, 4 for two words. The register count
    // comes from the row's request instead, so the number of words must agree with it.
    if (row.request.function == Pdu::Fn::WriteMultiple) data.append(static_cast<char>(words.size() * 2));
    for (const std::uint16_t w : words)
        data.append(static_cast<char>(w >> 8)).append(static_cast<char>(w & 0xFF));
    send(host, row.request, channel, data);
}

namespace Decoders {

void Tenths(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    // The bytes FF 38 are -200 as a signed word and show as -20.
    EachRegister(host, row, reply,
                 [](std::uint8_t h, std::uint8_t l) { return NumberText(SignedWord(h, l) / 10.0f); });
}

void Signed(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    EachRegister(host, row, reply,
                 [](std::uint8_t h, std::uint8_t l) { return NumberText(SignedWord(h, l)); });
}

void Unsigned(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    // No sign here: FF FF shows as 65535, which suits addresses and IDs.
    EachRegister(host, row, reply,
                 [](std::uint8_t h, std::uint8_t l) { return QString::number(h * 256 + l); });
}

} // namespace Decoders
