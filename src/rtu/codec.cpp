/*
 * Converts between hex text and bytes and computes the CRC that closes an RTU frame. GetCRC does
 * the arithmetic for both directions: WithCRC appends its result to a request, CheckCRC compares
 * it with the last two bytes of a reply. The functions share no state.
 */
#include "rtu/codec.h"

#include <QStringList>

QByteArray GetByteArrForHexString(const QString &inHexString, const QString &Delimiter, bool *ok)
{
    if (ok) *ok = false;
    const QString text = inHexString.trimmed();
    if (text.isEmpty() || Delimiter.isEmpty()) return {};
    const QStringList pieces = text.split(Delimiter);
    QByteArray bytes;
    bytes.reserve(pieces.size());
    for (const QString &piece : pieces) {
        bool pieceOk = false;
        const uint value = piece.toUInt(&pieceOk, 16);
        // toUInt would also take "+1" or " 1"; a piece is strictly one or two hex digits.
        const bool digitsOnly = std::all_of(piece.begin(), piece.end(), [](QChar c) {
            return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
        });
        // One bad piece discards the bytes gathered so far, and *ok is still false from the top.
        // Two blanks in a row, with a blank as delimiter, leave an empty piece, which toUInt
        // refuses.
        if (!pieceOk || !digitsOnly || piece.size() > 2) return {};
        bytes.append(static_cast<char>(value));
    }
    if (ok) *ok = true;
    return bytes;
}

void GetCRC(const QByteArray &Data, std::int16_t Nums, std::uint8_t &crcL, std::uint8_t &crcH)
{
    std::uint16_t crc = 0xFFFF;
    const int count = std::min<int>(Nums, static_cast<int>(Data.size()));
    for (int i = 0; i < count; ++i) {
        // The register shifts right, lowest bit first, so the polynomial 0x8005 appears
        // bit-reversed as 0xA001.
        crc ^= static_cast<std::uint8_t>(Data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    crcL = static_cast<std::uint8_t>(crc & 0xFF);
    crcH = static_cast<std::uint8_t>(crc >> 8);
}

bool CheckCRC(const QByteArray &Data, int Nums)
{
    // Three bytes are the least that leave one byte in front of the CRC. The upper limits keep the
    // indexing below inside Data and the cast to 16 bits from wrapping.
    if (Nums < 3 || Nums > Data.size() || Nums > INT16_MAX) return false;
    std::uint8_t crcL = 0, crcH = 0;
    GetCRC(Data, static_cast<std::int16_t>(Nums - 2), crcL, crcH);
    return crcL == static_cast<std::uint8_t>(Data[Nums - 2]) &&
           crcH == static_cast<std::uint8_t>(Data[Nums - 1]);
}

QString GetHEXString(const QByteArray &bData)
{
    return QString::fromLatin1(bData.toHex(' ').toUpper());
}

QByteArray WithCRC(const QByteArray &frame)
{
    std::uint8_t crcL = 0, crcH = 0;
    GetCRC(frame, static_cast<std::int16_t>(std::min<qsizetype>(frame.size(), INT16_MAX)), crcL, crcH);
    QByteArray out = frame;
    out.append(static_cast<char>(crcL));
    out.append(static_cast<char>(crcH));
    return out;
}
