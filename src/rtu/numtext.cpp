/*
 * Reads decimal box text and writes numbers and bytes as text. StationPrefix chains the helpers:
 * ParseDecimal, RoundHalfEven, then Hex2 for the low byte.
 */
#include "rtu/numtext.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

double RoundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode is to nearest, ties to even
}

std::optional<double> ParseDecimal(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$)"));
    if (!decimal.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<QString> StationPrefix(const QString &boxText)
{
    const std::optional<double> value = ParseDecimal(boxText);
    // The range limit keeps the conversion to an integer defined. Within it the value wraps to its
    // low byte: "-1" gives "FF", "2.5" rounds to 2 and gives "02".
    if (!value || std::fabs(*value) > 2147483647.0) return std::nullopt;
    const auto whole = static_cast<long long>(RoundHalfEven(*value));
    return Hex2(static_cast<int>(whole & 0xFF));
}

QString NumberText(float value)
{
    if (value == 0.0f) return QStringLiteral("0"); // no "-0"
    QString text = QString::number(static_cast<double>(value), 'g', 7);
    if (text.contains(u'e')) {
        // Plain decimal form even for very large or small magnitudes, still seven digits at most.
        const double rounded = text.toDouble();
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
        // Six minus the exponent is the number of decimals that keeps seven significant digits.
        // For 1.5e-07 the exponent is -7, so 13 decimals give "0.0000001500000", trimmed below to
        // "0.00000015". Large values need no decimals.
        text = QString::number(rounded, 'f', std::max(0, 6 - exponent));
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.')) text.chop(1);
        }
    }
    return text;
}

float SignedWord(std::uint8_t high, std::uint8_t low)
{
    int value = high * 256 + low;
    // The top bit marks a negative value in two's complement: FF 9C is 65436, less 65536 gives
    // -100.
    if (high & 0x80) value -= 65536;
    return static_cast<float>(value);
}

QString Hex2(int value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}
