/*
 * Turns Modbus requests and replies into readable text and JSON by the register map. A request is
 * parsed, ValuesAt cuts its address range into map elements and single registers, and the words
 * are dealt out over them. NameOf and TextOf then render each value for the text lines, while
 * ValuesJson builds an object from the same values. Nothing is kept between calls, and a read
 * reply's words are placed by the address in its request, so both must be passed together.
 */
#include "services/busdecode.h"

#include "document/values.h"
#include "rtu/numtext.h"
#include "rtu/pdu.h"
#include "rtu/reply.h"

#include <QCoreApplication>
#include <QStringList>

using namespace RegMap;

namespace BusDecode {

namespace {

// A write names the registers a read of function 03 shows, or a command register.
const Row *RowFor(int function, int address)
{
    if (Pdu::IsRead(static_cast<std::uint8_t>(function))) return RowAt(address, function);
    // The order matters: a row found for function 03 wins over a command row at the same address.
    if (const Row *row = RowAt(address, 3)) return row;
    return RowAt(address, 0);
}

QString Hex4(int address)
{
    return QStringLiteral("0x") + QString::number(address, 16).rightJustified(4, u'0').toUpper();
}

// The values a reply or request carries: a read's reply words, a write's values.
std::vector<Value> Carried(const QByteArray &requestPdu, const QByteArray &replyPdu)
{
    const std::optional<Pdu::Request> r = Pdu::ParseRequest(requestPdu);
    if (!r) return {};
    // A write's values come from the request alone, so they are given whatever the reply says,
    // even an exception.
    if (Pdu::IsWrite(r->function)) return ValuesAt(r->function, r->address, r->count, r->values);
    if (Pdu::Judge(requestPdu, replyPdu) != Pdu::Fit::Good) return {};
    return ValuesAt(r->function, r->address, r->count, Pdu::Words(replyPdu));
}

} // namespace

std::vector<Value> ValuesAt(int function, int address, int count, const Document::Words &words)
{
    std::vector<Value> out;
    // Steps by whole elements where it can. With a row of width 2 at address 100, three registers
    // from 101 give 101 alone, as it is the second half of a pair, then 102 and 103 together as
    // index 1.
    for (int i = 0; i < count;) {
        const int at = address + i;
        const Row *row = RowFor(function, at);
        const int width = row ? row->width : 1;
        Value v;
        v.address = static_cast<std::uint16_t>(at);
        // An element only when the frame holds the whole of it from its first register.
        if (row && (at - row->address) % width == 0 && i + width <= count) {
            const int index = (at - row->address) / width;
            v.element = Element{row, index, static_cast<std::uint16_t>(at), KeyOf(*row, index)};
        }
        const int taken = v.element ? width : 1;
        for (int k = i; k < i + taken && k < int(words.size()); ++k)
            v.words.push_back(words[size_t(k)]);
        // Half of a 32-bit value would read as a wrong number, so an element short of words keeps
        // its name and loses them all.
        if (int(v.words.size()) < taken) v.words.clear();
        out.push_back(std::move(v));
        i += taken;
    }
    return out;
}

QString NameOf(const Value &v)
{
    if (!v.element) return Hex4(v.address);
    const QString key = Document::KeyText(*v.element);
    // The channels as the window's buttons name them.
    return v.element->row == &Reg::Values ? key.toUpper() : key;
}

QString TextOf(const Value &v)
{
    if (v.words.empty()) return QString();
    if (!v.element) return QString::number(v.words.front());
    return Document::ValueText(*v.element, v.words);
}

QString RequestText(const QByteArray &requestPdu)
{
    const std::optional<Pdu::Request> r = Pdu::ParseRequest(requestPdu);
    if (!r) {
        const int f = requestPdu.isEmpty() ? 0 : static_cast<std::uint8_t>(requestPdu[0]);
        return QCoreApplication::translate("Services", "功能 ") + Hex2(f);
    }
    const bool write = Pdu::IsWrite(r->function);
    // A read request has no words yet, so its values carry names only.
    const std::vector<Value> values =
        ValuesAt(r->function, r->address, r->count, write ? r->values : Document::Words{});
    if (values.empty())
        return write ? QCoreApplication::translate("Services", "写")
                     : QCoreApplication::translate("Services", "读");
    const QString verb = write ? QCoreApplication::translate("Services", "写 ")
                               : QCoreApplication::translate("Services", "读 ");
    if (values.size() == 1)
        return verb + NameOf(values.front()) + (write ? u'=' + TextOf(values.front()) : QString());
    // Several values show just the first and last name, without the values even for a write.
    return verb + NameOf(values.front()) + u'~' + NameOf(values.back());
}

QString ReplyText(const QByteArray &requestPdu, const QByteArray &replyPdu)
{
    // Exceptions are taken first because Carried() gives nothing for a read whose reply is not a
    // good fit.
    if (Pdu::Judge(requestPdu, replyPdu) == Pdu::Fit::Exception)
        return ExceptionLine(Pdu::ExceptionCode(replyPdu));
    const std::optional<Pdu::Request> r = Pdu::ParseRequest(requestPdu);
    if (!r || !Pdu::IsRead(r->function)) return QString();
    QStringList parts;
    for (const Value &v : Carried(requestPdu, replyPdu))
        parts << NameOf(v) + u'=' + TextOf(v);
    return parts.join(u' ');
}

QJsonObject ValuesJson(const QByteArray &requestPdu, const QByteArray &replyPdu)
{
    QJsonObject out;
    for (const Value &v : Carried(requestPdu, replyPdu)) {
        // A value without its words is left out rather than written as null or zero.
        if (v.words.empty()) continue;
        if (v.element)
            out.insert(Document::KeyText(*v.element), Document::ValueJson(*v.element, v.words));
        else
            out.insert(Hex4(v.address), v.words.front());
    }
    return out;
}

} // namespace BusDecode
