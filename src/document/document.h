#pragma once
#include "document/values.h"

#include <QByteArray>
#include <QStringList>

// The module's settings as a JSON document: what kv7310ctl's dump and the window's backup
// write, and what load and restore take back.
//
//   {
//     "module": "KV7310",
//     "format": 2,
//     "id": 23117,
//     "settings": {"upper1": 100, ..., "sensor_type": "PT100", "sensor_enable1": "on", ...},
//     "calibration": {"fullscale1": 0, ..., "offset1": 1.5, ..., "b_value": 3950},
//     "communication": {"station": 1, "baud": "9600", "stop_bits": "1.0", "parity": "NONE", ...}
//   }
//
// Numbers are JSON numbers in the value's units (tenths as 25.3); a code is its CodeName() or,
// outside the list, its number, and loads back as it was. A file without "format" is one of
// format 1 (list values as the window's texts) and loads too. "id" names the module that was
// dumped and is never written.
namespace Document {

constexpr int FormatVersion = 2;
// Larger input is not a document of ours.
constexpr qint64 MaxFileBytes = 1024 * 1024;

// The section of a kind in a document; nullptr for kinds a document does not hold.
const char *SectionOf(RegMap::Kind kind);
// Every element a dump holds, the module ID first, then settings, calibration, communication.
std::vector<RegMap::Element> DumpElements();

// The document of `snapshot`, which must hold DumpElements(), in map order.
QByteArray Write(const Snapshot &snapshot);

// One value of a document, as the module's words.
struct Target
{
    RegMap::Element element;
    Words words;
};

// Every value of a document, checked in full: `errors` names each bad key ("settings.upper1:
// 超出范围 ..."); the result is empty whenever there is an error. Refused: input over
// MaxFileBytes, bad JSON, duplicate keys, unknown names, values that are not the element's,
// another module, a newer format.
std::vector<Target> Read(const QByteArray &json, QStringList &errors);

// A value whose module value is not the file's.
struct Difference
{
    RegMap::Element element;
    std::optional<Words> module; // nullopt when the module's value was not read
    Words file;
};
// The targets whose value in `module` differs (SameValue), settings and calibration first, then
// the communication settings: the order a load writes them in.
std::vector<Difference> Differences(const std::vector<Target> &targets, const Snapshot &module);

// One JSON value as compact text; an object of `keys` in their order, one key a line (a
// QJsonObject would sort them).
QByteArray JsonText(const QJsonValue &v);
QByteArray ObjectText(const QStringList &keys, const QList<QJsonValue> &values);

} // namespace Document
