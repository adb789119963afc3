/*
 * Turns a snapshot of register values into JSON text and such text back into register words. Write
 * builds its text by hand from DumpElements, so the members keep map order, and takes each value
 * through ValueJson. Read goes the other way: it parses the text, looks each key up with Find and
 * has EncodeValue make the words. Both directions rest on kSections and SectionOf, so a new kind
 * has to be entered in both.
 */
#include "document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace RegMap;

namespace Document {
namespace {

// The sections are written in this order, and Read accepts these alone. Each kind here needs a
// name in SectionOf, whose result is used as a string at once.
constexpr Kind kSections[] = {Kind::Setting, Kind::Calibration, Kind::Comm};
const char kModule[] = "KV7310";

QString quoted(const char *key)
{
    return QStringLiteral("\"%1\"").arg(QString::fromLatin1(key));
}

} // namespace

QByteArray JsonText(const QJsonValue &v)
{
    // QJsonDocument takes only an array or an object at its top, so the value is wrapped in an
    // array and the brackets are cut off: 5 becomes "[5]", then "5".
    QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

QByteArray ObjectText(const QStringList &keys, const QList<QJsonValue> &values)
{
    QByteArray out = "{\n";
    // A key with no value at its index is written as null, since value(i) then gives a default
    // QJsonValue.
    for (qsizetype i = 0; i < keys.size(); ++i)
        out += "  " + JsonText(keys[i]) + ": " + JsonText(values.value(i)) +
               (i + 1 < keys.size() ? ",\n" : "\n");
    return out + "}\n";
}

const char *SectionOf(Kind kind)
{
    switch (kind) {
    case Kind::Setting:
        return "settings";
    case Kind::Calibration:
        return "calibration";
    case Kind::Comm:
        return "communication";
    default:
        return nullptr;
    }
}

std::vector<Element> DumpElements()
{
    // Write takes the ID from the front of this list, so it has to stay first.
    std::vector<Element> out{*Find("id")};
    for (const Element &e : Elements())
        if (SectionOf(e.row->kind)) out.push_back(e);
    return out;
}

QByteArray Write(const Snapshot &snapshot)
{
    const std::vector<Element> elements = DumpElements();
    const Element &id = elements.front();
    QByteArray out = "{\n  \"module\": \"" + QByteArray(kModule) +
                     "\",\n  \"id\": " + JsonText(ValueJson(id, snapshot.words(id).value())) + ",\n";
    for (size_t s = 0; s < std::size(kSections); ++s) {
        out += "  " + quoted(SectionOf(kSections[s])).toUtf8() + ": {\n";
        bool first = true;
        for (const Element &e : elements) {
            if (e.row->kind != kSections[s]) continue;
            // The comma goes before every member but the first, because elements of other kinds
            // are skipped and the last match is not known in advance.
            if (!first) out += ",\n";
            first = false;
            out += "    \"" + QByteArray::fromStdString(e.key) +
                   "\": " + JsonText(ValueJson(e, snapshot.words(e).value()));
        }
        out += s + 1 < std::size(kSections) ? "\n  },\n" : "\n  }\n";
    }
    out += "}\n";
    return out;
}

std::vector<Target> Read(const QByteArray &json, QStringList &errors)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        errors << QStringLiteral("不是有效的 JSON 文档 (第 %1 个字符: %2)")
                      .arg(parse.offset)
                      .arg(parse.errorString());
        return {};
    }
    if (!doc.isObject()) {
        errors << QStringLiteral("文档应为 JSON 对象");
        return {};
    }
    std::vector<Target> targets;
    const QJsonObject top = doc.object();
    // Keys come sorted, not in document order, so "calibration" is handled before "communication"
    // and "settings"; errors and targets follow that order.
    for (auto it = top.begin(); it != top.end(); ++it) {
        const QString name = it.key();
        if (name == QLatin1String("module")) {
            // A value that is not a string reads as an empty one and is refused here too.
            if (it.value().toString() != QLatin1String(kModule))
                errors << QStringLiteral("module: 应为 \"%1\"").arg(QLatin1String(kModule));
            continue;
        }
        if (name == QLatin1String("id")) continue; // each module keeps its own
        const Kind *section = nullptr;
        for (const Kind &k : kSections)
            if (name == QLatin1String(SectionOf(k))) section = &k;
        if (!section) {
            errors << name + QStringLiteral(": 未知的名称");
            continue;
        }
        if (!it.value().isObject()) {
            errors << name + QStringLiteral(": 应为 JSON 对象");
            continue;
        }
        const QJsonObject values = it.value().toObject();
        for (auto v = values.begin(); v != values.end(); ++v) {
            const QString key = name + u'.' + v.key();
            const std::optional<Element> e = Find(v.key().toStdString());
            // The element must also belong to the section it stands in: a calibration key under
            // "settings" is reported as unknown.
            if (!e || e->row->kind != *section) {
                errors << key + QStringLiteral(": 未知的名称");
                continue;
            }
            QString why;
            if (const auto words = EncodeValue(*e, v.value(), why))
                targets.push_back({*e, *words});
            else
                errors << key + QStringLiteral(": ") + why;
        }
    }
    // One error drops all the targets, so a document is never half applied. The list is not
    // cleared at the start: the caller must pass it empty.
    if (!errors.isEmpty()) return {};
    return targets;
}

} // namespace Document
