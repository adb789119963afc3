/*
 * Follows Modbus requests and turns register writes into short captions with the old and the new
 * value. seen() sorts by function code: a valid read reply fills m_known, a write goes to
 * caption(). caption() walks the written words element by element, looks up their old values in
 * m_known and stores the new ones, so that the next write finds them as its old value.
 */
#include "services/writenotes.h"

#include "document/values.h"
#include "regmap/regmap.h"

#include <QCoreApplication>
#include <QStringList>

namespace Trend {
namespace {

std::uint16_t wordAt(const QByteArray &bytes, qsizetype at)
{
    // High byte first: 00 FA gives 250. The caller must make sure that both bytes exist.
    return std::uint16_t((std::uint8_t(bytes[at]) << 8) | std::uint8_t(bytes[at + 1]));
}

// The writable element whose registers begin at `address`, if any.
std::optional<RegMap::Element> elementAt(std::uint16_t address)
{
    // An address in the middle of a multi-register element does not match. In a row at 40 with 8
    // elements of width 2, address 44 is element 2, while 45 matches nothing in that row.
    for (const RegMap::Row &row : RegMap::Rows()) {
        if (!row.writeFunctions || address < row.address) continue;
        const int offset = address - row.address;
        if (offset >= row.count * row.width || offset % row.width) continue;
        const int index = offset / row.width;
        return RegMap::Element{&row, index, address, RegMap::KeyOf(row, index)};
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> WriteNotes::seen(const QByteArray &request, const QByteArray &reply)
{
    if (request.size() < 6) return std::nullopt;
    const std::uint8_t function = std::uint8_t(request[1]);
    const std::uint16_t first = wordAt(request, 2);
    if (function == 0x03) {
        const std::uint16_t count = wordAt(request, 4);
        // An exception reply has 0x83 as its second byte and, like a short reply, leaves m_known
        // as it was.
        if (reply.size() < 3 || std::uint8_t(reply[1]) != 0x03 || std::uint8_t(reply[2]) != 2 * count ||
            reply.size() < 3 + 2 * count)
            return std::nullopt;
        for (int k = 0; k < count; ++k)
            m_known[std::uint16_t(first + k)] = wordAt(reply, 3 + 2 * k);
        return std::nullopt;
    }
    if (function == 0x06) return caption(first, request.mid(4, 2));
    if (function == 0x10 && request.size() >= 7) {
        const int bytes = std::uint8_t(request[6]);
        if (request.size() < 7 + bytes) return std::nullopt;
        // An odd last byte is dropped, since registers are whole words.
        return caption(first, request.mid(7, bytes & ~1));
    }
    return std::nullopt;
}

std::optional<QString> WriteNotes::caption(std::uint16_t first, const QByteArray &data)
{
    QStringList parts;
    const int words = int(data.size() / 2);
    for (int k = 0; k < words;) {
        const auto address = std::uint16_t(first + k);
        const std::optional<RegMap::Element> e = elementAt(address);
        if (!e) {
            // No writable element begins here, so the raw register is shown and the walk goes on
            // by one word; address 40 prints as 0028.
            parts << QStringLiteral("%1 = %2").arg(address, 4, 16, QLatin1Char('0')).arg(wordAt(data, 2 * k));
            m_known[address] = wordAt(data, 2 * k);
            ++k;
            continue;
        }
        const RegMap::Row &row = *e->row;
        Document::Words now, before;
        bool known = true;
        for (int w = 0; w < row.width && k + w < words; ++w) {
            const auto a = std::uint16_t(address + w);
            now.push_back(wordAt(data, 2 * (k + w)));
            // The old word must be looked up before m_known takes the new one. A single word never
            // seen makes the whole old value unknown.
            const auto it = m_known.find(a);
            if (it == m_known.end())
                known = false;
            else
                before.push_back(it->second);
            m_known[a] = now.back();
        }
        k += row.width;
        QString name = QCoreApplication::translate("Form", row.caption);
        if (row.count > 1) name = QStringLiteral("CH%1").arg(e->index + 1) + name;
        // A command carries a guard value, not a setting worth showing.
        if (row.kind == RegMap::Kind::Command) {
            parts << name;
            continue;
        }
        const QString value = Document::ValueText(*e, now);
        parts << (known ? QStringLiteral("%1 %2→%3").arg(name, Document::ValueText(*e, before), value)
                        : QCoreApplication::translate("Services", "%1 设为 %2").arg(name, value));
    }
    // Data shorter than one register gives no caption.
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QCoreApplication::translate("Services", "，"));
}

} // namespace Trend
