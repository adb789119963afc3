#pragma once
#include "values.h"

#include <QByteArray>
#include <QStringList>

// The module's settings as a JSON document: what dump writes and load reads.
namespace Document {

// One JSON value as text; an object of `keys` in their order (a QJsonObject sorts them).
QByteArray JsonText(const QJsonValue &v);
QByteArray ObjectText(const QStringList &keys, const QList<QJsonValue> &values);

// The kinds a dump holds, each under its own section name.
const char *SectionOf(RegMap::Kind kind); // nullptr for kinds not in a dump
// Every element a dump holds, the module ID first.
std::vector<RegMap::Element> DumpElements();

// The document of `snapshot` (which must hold DumpElements()), in map order.
QByteArray Write(const Snapshot &snapshot);

struct Target
{
    RegMap::Element element;
    std::vector<std::uint16_t> words;
};
// Every value of a document, checked in full; `errors` names each bad key. Empty on any error.
std::vector<Target> Read(const QByteArray &json, QStringList &errors);

} // namespace Document
