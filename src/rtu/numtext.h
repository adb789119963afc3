#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// Number texts and encodings shared by the module operations.

// Nearest whole number, an exact half to the even neighbour (the module's and the box's rounding).
double RoundHalfEven(double value);

// A decimal box text as a number: plain decimal with optional sign and point; nothing else.
std::optional<double> ParseDecimal(const QString &text);

// The station byte of a decimal box text, as two upper-case hex digits ("1" -> "01",
// "256" -> "00"); nullopt when the text is not a number.
std::optional<QString> StationPrefix(const QString &boxText);

// The shown text of a decoded single-precision number: at most seven significant digits, "."
// as point, no trailing zeros, no point for whole values.
QString NumberText(float value);

// Two reply bytes as the signed 16-bit value they carry.
float SignedWord(std::uint8_t high, std::uint8_t low);

// Two upper-case hex digits of the low byte of `value`.
QString Hex2(int value);
