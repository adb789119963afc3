/*
 * Converts register values between module words and the forms people and files use. Outward,
 * ValueText serves the screen, ValueJson a document and ValueNumber a log. Inward, a typed text
 * first becomes a JSON value in ArgumentValue, so that files and the command line share
 * EncodeValue and its checks. Rows with a code scale take their own path in both directions,
 * because their words stand for list entries and not for amounts.
 */
#include "document/values.h"

#include "lang/language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

using namespace RegMap;

namespace Document {
namespace {

bool failedReading(const Row &row, const Words &words)
{
    // The row's mark decides whether the special word means a failure; in an unmarked row the same
    // word is an ordinary value. The words must not be empty, as at(0) would throw.
    return (row.marks & Mark::Failed) && words.at(0) == FailedReading;
}

QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString unitsText(const Row &row, double v)
{
    // Values other than tenths are printed in fixed form, since the shortest form may turn to an
    // exponent: 1000000 would read 1e+06.
    return row.scale == Scale::Tenths ? shortest(v) : QString::number(v, 'f', 0);
}

// Window texts that are not plain ASCII, and the names files use for them.
struct Spelling
{
    const char *text;
    const char *name; // nullptr: no name, the code's number stands in the file
};
// clang-format off
constexpr Spelling kSpellings[] = {
    {"关闭", "off"}, {"开启", "on"}, {"RES(电阻)", "RES"},
};
// clang-format on

bool ascii(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

int textCount(const Row &row, const char *text)
{
    // Compares the characters, not the pointers, so equal texts count even when they are separate
    // literals.
    int n = 0;
    for (const Code &c : row.codes)
        n += QByteArrayView(c.text) == QByteArrayView(text);
    return n;
}

bool allowed(const Row &row, std::uint16_t code, Source source)
{
    // A file may bring back whatever code a dump found in the module; only typed values are held
    // to the row's range.
    return source == Source::Document || CodeAllowed(row, code);
}

QString codeList(const Row &row, Source source)
{
    QStringList names;
    for (const Code &c : row.codes) {
        const QString name = CodeName(row, c.value);
        // Codes without a name cannot be offered by name, and for typed values those out of range
        // are left out, so the message lists only what would be accepted.
        if (!name.isEmpty() && allowed(row, c.value, source) && !names.contains(name)) names << name;
    }
    return names.join(QStringLiteral(", "));
}

// The list entry a text names: its ASCII name, its window text in Chinese or in English, or the
// number a numeric text spells.
const Code *codeOfName(const Row &row, const QString &text)
{
    const QString t = text.trimmed();
    // CodeName is empty for some codes. Without the emptiness test a blank input would match the
    // first of them.
    const auto names = [&t](const QString &s) {
        return !s.isEmpty() && s.compare(t, Qt::CaseInsensitive) == 0;
    };
    // Names are tried over the whole list before numbers, and the first matching entry wins.
    for (const Code &c : row.codes) {
        if (names(CodeName(row, c.value)) || names(QString::fromUtf8(c.text)) ||
            names(Language::English("Code", c.text)))
            return &c;
    }
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (!ok) return nullptr;
    for (const Code &c : row.codes) {
        bool listed = false;
        const double v = QString::fromUtf8(c.text).toDouble(&listed);
        // Comparing as numbers lets "1" find "1.0". A text the list holds more than once is passed
        // over, because it would not tell which code is meant.
        if (listed && v == number && textCount(row, c.text) == 1) return &c;
    }
    return nullptr;
}

std::optional<Words> encodeCode(const Row &row, const QJsonValue &value, QString &why, Source source)
{
    std::optional<std::uint16_t> code;
    if (value.isString()) {
        if (const Code *c = codeOfName(row, value.toString())) {
            code = c->value;
        } else if (source == Source::CommandLine) {
            // A code the list does not name, typed as its number.
            bool ok = false;
            // Base 0 takes the prefix into account: "0x10" is 16, and "010" is octal and gives 8.
            const uint n = value.toString().trimmed().toUInt(&ok, 0);
            if (ok && n <= 0xFFFF) code = static_cast<std::uint16_t>(n);
        }
    } else if (value.isDouble()) {
        const double n = value.toDouble();
        // The range and whole-number tests come before the cast, which would otherwise cut 3.5 to
        // 3 without a word.
        if (n >= 0 && n <= 0xFFFF && n == std::floor(n)) code = static_cast<std::uint16_t>(n);
    }
    // The range is tested after the lookup, so a typed name that is in the list is still refused
    // when its code is not allowed for the row.
    if (!code || !allowed(row, *code, source)) {
        why = QCoreApplication::translate("Document", "应为以下之一: ") + codeList(row, source) +
              (source == Source::Document ? QCoreApplication::translate("Document", " (或代码数字 0~65535)")
                                          : QString());
        return std::nullopt;
    }
    return Words{*code};
}

} // namespace

QString ValueText(const Element &e, const Words &words)
{
    const Row &row = *e.row;
    // Tested before any conversion, or the failure word would be shown as a reading.
    if (failedReading(row, words)) return QCoreApplication::translate("Document", "错误");
    if (row.scale == Scale::Code) {
        const Code *c = CodeOf(row, words.at(0));
        // Outside the list the code itself is shown with at least two hex digits: 5 as 0x05, 300
        // as 0x12c.
        return c ? QCoreApplication::translate("Code", c->text)
                 : QStringLiteral("0x%1").arg(words.at(0), 2, 16, QLatin1Char('0'));
    }
    const double v = ToUnits(row, words);
    if (row.scale == Scale::Long && v < 0) return QString(); // 2^31 or more: no number to show
    return unitsText(row, v);
}

QString CodeName(const Row &row, std::uint16_t code)
{
    const Code *c = CodeOf(row, code);
    // A text shared by several codes gets no name, since reading it back could yield a different
    // code from the one dumped.
    if (!c || textCount(row, c->text) > 1) return {};
    for (const Spelling &s : kSpellings)
        if (QByteArrayView(s.text) == QByteArrayView(c->text)) return QString::fromLatin1(s.name);
    // The tilde of a range becomes a hyphen, so "4~20mA" is named "4-20mA". A text that still
    // holds a non-ASCII character has no name.
    QString name = QString::fromUtf8(c->text).replace(u'~', u'-');
    return ascii(name) ? name : QString();
}

QJsonValue ValueJson(const Element &e, const Words &words)
{
    const Row &row = *e.row;
    // Codes are handled before ValueNumber, which would return the bare number even where a name
    // exists.
    if (row.scale == Scale::Code) {
        const QString name = CodeName(row, words.at(0));
        return name.isEmpty() ? QJsonValue(static_cast<int>(words.at(0))) : QJsonValue(name);
    }
    const std::optional<double> v = ValueNumber(e, words);
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

std::optional<double> ValueNumber(const Element &e, const Words &words)
{
    const Row &row = *e.row;
    // The length is tested first, so too few words give no value here instead of an exception from
    // at(0) or a conversion of half a value.
    if (words.size() < static_cast<size_t>(row.width) || failedReading(row, words)) return std::nullopt;
    const double v = ToUnits(row, words);
    if (row.scale == Scale::Long && v < 0) return std::nullopt;
    // Through the tenths text, so that 25.3 stays 25.3 and not 25.300000000000001.
    return row.scale == Scale::Tenths ? shortest(v).toDouble() : v;
}

std::optional<Words> EncodeValue(const Element &e, const QJsonValue &value, QString &why, Source source)
{
    const Row &row = *e.row;
    if (row.scale == Scale::Code) return encodeCode(row, value, why, source);
    // Numbers in quotes are refused as well: "25" as a JSON string is not taken for 25.
    if (!value.isDouble()) {
        why = QCoreApplication::translate("Document", "应为数字");
        return std::nullopt;
    }
    Words words;
    switch (FromUnits(row, value.toDouble(), words)) {
    case EncodeError::None:
        return words;
    case EncodeError::NotWhole:
        why = row.scale == Scale::Tenths ? QCoreApplication::translate("Document", "最多一位小数")
                                         : QCoreApplication::translate("Document", "应为整数");
        return std::nullopt;
    case EncodeError::OutOfRange:
        // The limits are printed in the value's units by the same rule as the value, so the user
        // can type them back as shown.
        why = QCoreApplication::translate("Document", "超出范围 (%1 ~ %2)")
                  .arg(unitsText(row, row.min), unitsText(row, row.max));
        return std::nullopt;
    }
    return std::nullopt;
}

QJsonValue ArgumentValue(const Element &e, const QString &text)
{
    // A code stays text even when it looks like a number. That way "1" can still match the list
    // text "1.0", and "0x10" reaches the number parse in encodeCode.
    if (e.row->scale == Scale::Code) return text;
    bool ok = false;
    const QString t = text.trimmed();
    const double number = t.toDouble(&ok);
    // Plain decimals only: no "inf", "nan" or hex creeping in through toDouble.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return ok && decimal.match(t).hasMatch() ? QJsonValue(number) : QJsonValue(text);
}

bool SameValue(const Element &e, const Words &a, const Words &b)
{
    if (a == b) return true;
    // Past this point only codes can still be equal. Other scales need identical words, and an
    // empty side has no code to look up.
    if (e.row->scale != Scale::Code || a.empty() || b.empty()) return false;
    const Code *ca = CodeOf(*e.row, a[0]);
    const Code *cb = CodeOf(*e.row, b[0]);
    // Two codes that the list shows with one text, as with baud "不支持", count as the same, so no
    // difference is reported between them. Both must be in the list.
    return ca && cb && QByteArrayView(ca->text) == QByteArrayView(cb->text);
}

QString KeyText(const Element &e)
{
    return QString::fromStdString(e.key);
}

std::optional<Element> FindKey(const QString &key)
{
    // Tested before the lower-casing, because Unicode maps some foreign letters to ASCII ones: the
    // Kelvin sign would turn into "k" and match a real key.
    if (!ascii(key)) return std::nullopt;
    return Find(key.toLower().toStdString());
}

bool IsWritable(const Element &e)
{
    const Kind k = e.row->kind;
    // A write function alone is not enough: a register of any other kind counts as not writable
    // here even if the module would take a write.
    return e.row->writeFunctions != 0 && (k == Kind::Setting || k == Kind::Calibration || k == Kind::Comm);
}

bool IsComm(const Element &e)
{
    return e.row->kind == Kind::Comm;
}

bool IsStation(const Element &e)
{
    // Decided by the key, as the kind cannot tell the station from the other communication
    // settings.
    return e.key == "station";
}

} // namespace Document
