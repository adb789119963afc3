#pragma once
#include "document/snapshot.h"

#include <QJsonValue>
#include <QString>
#include <optional>

// One register value in the forms a user meets it: the window's text, a document's JSON value,
// a number for a log, and back from a file or the command line to the module's words.
namespace Document {

// The value as the window shows it: tenths in their shortest text, "错误" for a failed reading,
// codes as their list text (0x.. outside the list), an empty text for a resistance that does
// not fit.
QString ValueText(const RegMap::Element &e, const Words &words);

// The stable ASCII name of a code of the row's list: "on"/"off", "PT100", "4-20mA", "9600",
// "NONE" ...; empty for a code outside the list or one whose text the list holds twice
// (baud "不支持"), which a document then holds as its number.
QString CodeName(const RegMap::Row &row, std::uint16_t code);

// The value in a document: numbers as JSON numbers, codes by CodeName() or as their number,
// null for a failed reading or a resistance that does not fit.
QJsonValue ValueJson(const RegMap::Element &e, const Words &words);

// The value as a number for a log (codes as their number); nullopt for a failed reading or a
// resistance that does not fit.
std::optional<double> ValueNumber(const RegMap::Element &e, const Words &words);

// Where a value to be written comes from, which decides the codes it may hold.
enum class Source {
    Document,    // a file: any list entry by name, any 16-bit code by number, as a dump wrote it
    CommandLine, // typed: names and numbers, within the row's allowed range only
};

// A value as the element's words. A code is taken by its CodeName(), the window's list text in
// Chinese or in English ("RES(ohm)") or a number that spells a numeric list text ("1" for stop
// bits "1.0"), in any letter case, else as the code's own number. `why` says what is wrong.
std::optional<Words> EncodeValue(const RegMap::Element &e, const QJsonValue &value, QString &why,
                                 Source source);
// A command-line text as the JSON value it stands for: a number where it reads as one.
QJsonValue ArgumentValue(const RegMap::Element &e, const QString &text);

// Two values the module holds alike: the same words, or codes with the same list text.
bool SameValue(const RegMap::Element &e, const Words &a, const Words &b);

QString KeyText(const RegMap::Element &e);
// An element by its key in any letter case ("CH1", "Offset1").
std::optional<RegMap::Element> FindKey(const QString &key);
// A setting, calibration or communication value that can be written.
bool IsWritable(const RegMap::Element &e);
bool IsComm(const RegMap::Element &e);
// The module's own station address: a clone keeps the target's unless asked.
bool IsStation(const RegMap::Element &e);

} // namespace Document
