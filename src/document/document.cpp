/*
 * Turns a snapshot of register words into the JSON text of a document and such text back into
 * register words. Write assembles the text by hand in the order of DumpElements, with each value
 * going through ValueJson and JsonText. Read runs the other way through FindKey and EncodeValue,
 * gathers the errors of all values it looks at and returns targets only if there are none.
 * Differences then sets those targets against a fresh snapshot to leave what a load has to write.
 */
#include "document/document.h"

#include "document/jsonkeys.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

using namespace RegMap;

namespace Document {
namespace {

// A name as a message shows it: a control character (a NUL, say) as \u0000, so that no text
// it reaches, a message box or a terminal, is cut or steered by it.
QString Shown(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// The order here is the order of the sections in a written document. SectionOf must have a name
// for each kind listed, since its result is used without a null check.
constexpr Kind kSections[] = {Kind::Setting, Kind::Calibration, Kind::Comm};
const char kModule[] = "KV7310";

QByteArray quoted(const char *key)
{
    return '"' + QByteArray(key) + '"';
}

const Kind *sectionNamed(const QString &name)
{
    // The pointer is into the constant table, so it stays valid, and nullptr can stand for an
    // unknown section.
    for (const Kind &k : kSections)
        if (name == QLatin1String(SectionOf(k))) return &k;
    return nullptr;
}

} // namespace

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
    // The map must have an element "id", as the result of Find is dereferenced unchecked. It has
    // to stay first, because Write takes the front element as the module ID.
    std::vector<Element> out{*Find("id")};
    for (const Kind k : kSections)
        for (const Element &e : Elements())
            if (e.row->kind == k) out.push_back(e);
    return out;
}

QByteArray JsonText(const QJsonValue &v)
{
    // QJsonDocument takes only an array or an object at its top, so the value is wrapped in an
    // array and the brackets are cut off again: [25.3] gives 25.3.
    QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

QByteArray ObjectText(const QStringList &keys, const QList<QJsonValue> &values)
{
    QByteArray out = "{\n";
    // If there are fewer values than keys, value(i) yields a default QJsonValue and the key is
    // written as null.
    for (qsizetype i = 0; i < keys.size(); ++i)
        out += "  " + JsonText(keys[i]) + ": " + JsonText(values.value(i)) +
               (i + 1 < keys.size() ? ",\n" : "\n");
    return out + "}\n";
}

QByteArray Write(const Snapshot &snapshot)
{
    const std::vector<Element> elements = DumpElements();
    const Element &id = elements.front();
    // value() throws std::bad_optional_access when the snapshot lacks a register of the element,
    // so a partly read module ends here and not in a document with gaps.
    QByteArray out = "{\n  \"module\": " + quoted(kModule) +
                     ",\n  \"format\": " + QByteArray::number(FormatVersion) +
                     ",\n  \"id\": " + JsonText(ValueJson(id, snapshot.words(id).value())) + ",\n";
    for (size_t s = 0; s < std::size(kSections); ++s) {
        out += "  " + quoted(SectionOf(kSections[s])) + ": {\n";
        bool first = true;
        for (const Element &e : elements) {
            // Each section picks its own elements out of the one list, which keeps their order
            // within the section.
            if (e.row->kind != kSections[s]) continue;
            // The comma goes before each element but the first, since it is not known in advance
            // which element is the section's last.
            if (!first) out += ",\n";
            first = false;
            out += "    " + quoted(e.key.c_str()) + ": " + JsonText(ValueJson(e, snapshot.words(e).value()));
        }
        out += s + 1 < std::size(kSections) ? "\n  },\n" : "\n  }\n";
    }
    return out + "}\n";
}

std::vector<Target> Read(const QByteArray &json, QStringList &errors)
{
    // Checked before parsing, so oversized input costs no parse and no memory for its tree.
    if (json.size() > MaxFileBytes) {
        errors << QCoreApplication::translate("Document", "文件超过 %1 KB，不是设置文档")
                      .arg(MaxFileBytes / 1024);
        return {};
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        errors << QCoreApplication::translate("Document", "不是有效的 JSON 文档 (第 %1 个字符: %2)")
                      .arg(parse.offset)
                      .arg(parse.errorString());
        return {};
    }
    if (!doc.isObject()) {
        errors << QCoreApplication::translate("Document", "文档应为 JSON 对象");
        return {};
    }
    // This has to look at the raw text, as the parsed object has already dropped one of the two
    // values. It comes after the parse because DuplicateKey relies on well-formed JSON.
    if (const QString dup = DuplicateKey(json); !dup.isEmpty()) {
        errors << dup + QCoreApplication::translate("Document", ": 名称重复");
        return {};
    }
    std::vector<Target> targets;
    const QJsonObject top = doc.object();
    // Only names that are present are checked, so a file may hold just some of the sections or
    // values. Errors inside the loop do not stop it: the user gets them together, not one per
    // attempt.
    for (auto it = top.begin(); it != top.end(); ++it) {
        const QString name = it.key();
        if (name == QLatin1String("module")) {
            if (it.value().toString() != QLatin1String(kModule))
                errors << QCoreApplication::translate("Document", "module: 应为 \"%1\"")
                              .arg(QLatin1String(kModule));
            continue;
        }
        if (name == QLatin1String("format")) {
            // The default of -1 stands in for anything that is not a number. With FormatVersion 2,
            // a format of 1 or 2 passes, 3 is reported as newer, and 0, 1.5 or "2" as no version
            // number.
            const double v = it.value().toDouble(-1);
            // Whole numbers of any size: a version beyond int is still just newer than ours.
            if (!it.value().isDouble() || v < 1 || v != std::floor(v))
                errors << QCoreApplication::translate("Document", "format: 应为格式版本号");
            else if (v > FormatVersion)
                errors << QCoreApplication::translate("Document", "format: 格式 %1 比本程序新 (支持到 %2)")
                              .arg(QString::number(v, 'f', 0))
                              .arg(FormatVersion);
            continue;
        }
        if (name == QLatin1String("id")) continue; // each module keeps its own
        const Kind *section = sectionNamed(name);
        if (!section) {
            errors << Shown(name) + QCoreApplication::translate("Document", ": 未知的名称");
            continue;
        }
        if (!it.value().isObject()) {
            errors << Shown(name) + QCoreApplication::translate("Document", ": 应为 JSON 对象");
            continue;
        }
        const QJsonObject values = it.value().toObject();
        for (auto v = values.begin(); v != values.end(); ++v) {
            // The cleaned name is for messages only; the lookup below uses the key as the file has
            // it.
            const QString key = Shown(name + u'.' + v.key());
            const std::optional<Element> e = FindKey(v.key());
            // A known key in the wrong section is refused like an unknown one, so a calibration
            // value cannot come in under "settings".
            if (!e || e->row->kind != *section) {
                errors << key + QCoreApplication::translate("Document", ": 未知的名称");
                continue;
            }
            // DuplicateKey compares names letter for letter, while FindKey ignores case, so
            // "upper1" beside "Upper1" gets this far. If the first spelling had a bad value it is
            // not among the targets, but its error already refuses the file.
            const bool twice = std::any_of(targets.begin(), targets.end(),
                                           [&](const Target &t) { return t.element.key == e->key; });
            if (twice) { // the same name in another letter case
                errors << key + QCoreApplication::translate("Document", ": 名称重复");
                continue;
            }
            QString why;
            if (const auto words = EncodeValue(*e, v.value(), why, Source::Document))
                targets.push_back({*e, *words});
            else
                errors << key + QStringLiteral(": ") + why;
        }
    }
    // The whole list is tested, so the caller must pass it in empty: an entry left from earlier
    // would discard a good document.
    if (!errors.isEmpty()) return {};
    // In map order, whatever order the file had: the order values are shown and written in.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const Target &a, const Target &b) { return a.element.address < b.element.address; });
    return targets;
}

std::vector<Difference> Differences(const std::vector<Target> &targets, const Snapshot &module)
{
    std::vector<Difference> out;
    // Two passes over the same list, first the values that are not communication settings, then
    // those that are. Within each pass the order of the targets is kept.
    for (const bool comm : {false, true})
        for (const Target &t : targets) {
            if (IsComm(t.element) != comm) continue;
            const std::optional<Words> now = module.words(t.element);
            // A value that was not read counts as different, so it gets written rather than passed
            // over. Testing it first also keeps the empty optional from being dereferenced.
            if (!now || !SameValue(t.element, *now, t.words)) out.push_back({t.element, now, t.words});
        }
    return out;
}

} // namespace Document
