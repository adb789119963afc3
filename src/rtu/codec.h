#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

// The four frame operations between command text and the wire: hex text to bytes, the Modbus
// CRC-16, the frame check of a reply and bytes back to hex text for the monitor.

// One byte per piece of `inHexString` (trimmed, split at `Delimiter`, each piece one or two hex
// digits). A malformed text gives an empty result and *ok false.
QByteArray GetByteArrForHexString(const QString &inHexString, const QString &Delimiter, bool *ok = nullptr);

// CRC-16/MODBUS over Data[0 .. Nums-1] (never past the end of Data).
void GetCRC(const QByteArray &Data, std::int16_t Nums, std::uint8_t &crcL, std::uint8_t &crcH);

// True when the last two of the first Nums bytes are the CRC of the bytes before them, low byte first.
bool CheckCRC(const QByteArray &Data, int Nums);

// "0A FF": two upper-case digits a byte, single blanks between.
QString GetHEXString(const QByteArray &bData);

// Appends the CRC, low byte first, to a request.
QByteArray WithCRC(const QByteArray &frame);
