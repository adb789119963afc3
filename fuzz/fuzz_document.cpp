// Any bytes as the content of a settings file, taken as kv7310ctl's load and the window's restore
// take it: size limit, duplicate keys, the parse, every value checked, then the differences from
// the simulated module's values. It never reads past the content; a refused file always says why
// and yields nothing to write; an accepted one holds only writable values, each once, in map order,
// and written back as a dump writes it, it reads back to the very same words.
#include "check.h"
#include "document/document.h"
#include "document/jsonkeys.h"
#include "registers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <map>

using namespace RegMap;
using namespace Document;

namespace {

// What the simulated module reads at power-up for every element of a dump.
const Snapshot &module()
{
    static const Snapshot s = [] {
        const kvsim::Registers regs;
        Snapshot out;
        for (const Block &b : PlanReads(DumpElements())) {
            std::vector<std::uint16_t> words;
            KV_FUZZ_CHECK(regs.read(b.function, b.address, b.count, words) == kvsim::Exception::None);
            out.putBlock(b.function, b.address, words);
        }
        return out;
    }();
    return s;
}

Snapshot withTargets(const Snapshot &base, const std::vector<Target> &targets)
{
    Snapshot s = base;
    for (const Target &t : targets)
        s.putBlock(t.element.row->readFunction, t.element.address, t.words);
    return s;
}

std::map<std::string, Words> byKey(const std::vector<Target> &targets)
{
    std::map<std::string, Words> out;
    for (const Target &t : targets)
        out[t.element.key] = t.words;
    return out;
}

// The names of valid JSON text, those the parse drops as duplicates included: each is followed
// by the only colons outside a string.
qsizetype namesInText(const QByteArray &json)
{
    qsizetype n = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else {
            inString = c == '"';
            n += c == ':';
        }
    }
    return n;
}

qsizetype namesParsed(const QJsonValue &v)
{
    qsizetype n = 0;
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            n += 1 + namesParsed(it.value());
    } else if (v.isArray()) {
        for (const QJsonValue &e : v.toArray())
            n += namesParsed(e);
    }
    return n;
}

// An accepted document's values, whatever the file looked like.
void checkTargets(const std::vector<Target> &targets)
{
    for (size_t i = 0; i < targets.size(); ++i) {
        const Target &t = targets[i];
        KV_FUZZ_CHECK(IsWritable(t.element) && SectionOf(t.element.row->kind) != nullptr);
        KV_FUZZ_CHECK(t.words.size() == t.element.row->width);
        if (i > 0) KV_FUZZ_CHECK(targets[i - 1].element.address < t.element.address);
        if (t.element.row->scale != Scale::Code) {
            const double v = ToUnits(*t.element.row, t.words);
            KV_FUZZ_CHECK(v >= t.element.row->min - 1e-9 && v <= t.element.row->max + 1e-9);
        }
    }
}

void checkDifferences(const std::vector<Target> &targets)
{
    const Snapshot &now = module();
    // Every value the module holds otherwise, settings and calibration first, then the line
    // settings, each in map order: the order a load writes them in.
    std::vector<const Target *> want;
    for (const bool comm : {false, true})
        for (const Target &t : targets) {
            const Words held = now.words(t.element).value();
            KV_FUZZ_CHECK(SameValue(t.element, held, t.words) == SameValue(t.element, t.words, held));
            if (IsComm(t.element) == comm && !SameValue(t.element, held, t.words)) want.push_back(&t);
        }
    const std::vector<Difference> diffs = Differences(targets, now);
    KV_FUZZ_CHECK(diffs.size() == want.size());
    for (size_t i = 0; i < diffs.size(); ++i)
        KV_FUZZ_CHECK(diffs[i].element.key == want[i]->element.key && diffs[i].file == want[i]->words &&
                      diffs[i].module == now.words(want[i]->element));
    // Once written, nothing differs; a module nobody read differs everywhere.
    KV_FUZZ_CHECK(Differences(targets, withTargets(now, targets)).empty());
    const std::vector<Difference> unread = Differences(targets, Snapshot());
    KV_FUZZ_CHECK(unread.size() == targets.size());
    for (const Difference &d : unread)
        KV_FUZZ_CHECK(!d.module);
}

// The module after a load of `targets`, dumped and loaded again: the same words for every value.
void checkRoundTrip(const std::vector<Target> &targets)
{
    const Snapshot loaded = withTargets(module(), targets);
    const QByteArray dump = Write(loaded);
    QStringList errors;
    const std::vector<Target> again = Read(dump, errors);
    if (!errors.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(errors.join(u'\n')));
    KV_FUZZ_CHECK(errors.isEmpty());
    KV_FUZZ_CHECK(again.size() + 1 == DumpElements().size()); // all but the module's ID
    const std::map<std::string, Words> want = byKey(targets), got = byKey(again);
    for (const auto &[key, words] : want)
        KV_FUZZ_CHECK(got.at(key) == words);
    for (const Target &t : again)
        KV_FUZZ_CHECK(t.words == loaded.words(t.element).value());
    KV_FUZZ_CHECK(Write(withTargets(module(), again)) == dump);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    // As a file of that size reads: load refuses a larger one before it reads it at all.
    if (size > size_t(MaxFileBytes)) return 0;
    const QByteArray content = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    QStringList errors;
    const std::vector<Target> targets = Read(content, errors);
    // A name the text holds twice is found wherever it is, and nothing else is taken for one.
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(content, &parse);
    const bool object = parse.error == QJsonParseError::NoError && doc.isObject();
    if (object)
        KV_FUZZ_CHECK(DuplicateKey(content).isEmpty() == (namesInText(content) == namesParsed(doc.object())));
    if (!errors.isEmpty()) {
        KV_FUZZ_CHECK(targets.empty());
        for (const QString &e : errors)
            KV_FUZZ_CHECK(!e.trimmed().isEmpty());
        return 0;
    }
    KV_FUZZ_CHECK(object);
    checkTargets(targets);
    checkDifferences(targets);
    checkRoundTrip(targets);
    return 0;
}
