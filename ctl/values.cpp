#include "values.h"

#include "link.h"
#include "rtu/numtext.h"

#include <QStringList>
#include <algorithm>

using namespace RegMap;

namespace {

constexpr int MaxReadCount = 125;

bool readable(int address, int function)
{
    const Row *row = RowAt(address, function);
    return row && row->readFunction == function;
}

QString codeList(const Row &row)
{
    QStringList texts;
    for (const Code &c : row.codes)
        if (c.value >= row.min && c.value <= row.max && !texts.contains(QString::fromUtf8(c.text)))
            texts << QString::fromUtf8(c.text);
    return texts.join(QStringLiteral(", "));
}

QString unitsText(const Row &row, double v)
{
    return row.scale == Scale::Tenths ? NumberText(static_cast<float>(v)) : QString::number(v, 'f', 0);
}

bool failedReading(const Row &row, const std::vector<std::uint16_t> &words)
{
    return (row.marks & Mark::Failed) && words.at(0) == FailedReading;
}

} // namespace

std::optional<std::vector<std::uint16_t>> Snapshot::words(const Element &e) const
{
    std::vector<std::uint16_t> out;
    for (int k = 0; k < e.row->width; ++k) {
        const auto it = m_words.find({e.row->readFunction, e.address + k});
        if (it == m_words.end()) return std::nullopt;
        out.push_back(it->second);
    }
    return out;
}

std::vector<Block> PlanReads(const std::vector<Element> &elements)
{
    std::vector<std::pair<int, int>> wanted; // function, address of every register
    for (const Element &e : elements)
        if (e.row->readFunction != 0)
            for (int k = 0; k < e.row->width; ++k)
                wanted.emplace_back(e.row->readFunction, e.address + k);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    std::vector<Block> blocks;
    for (const auto &[function, address] : wanted) {
        if (!blocks.empty()) {
            Block &last = blocks.back();
            const int end = last.address + last.count;
            bool bridge = last.function == function && address - last.address < MaxReadCount;
            for (int a = end; bridge && a < address; ++a)
                bridge = readable(a, function);
            if (bridge) {
                last.count = address - last.address + 1;
                continue;
            }
        }
        blocks.push_back({function, address, 1});
    }
    return blocks;
}

bool ReadAll(Link &link, const std::vector<Element> &elements, Snapshot &snapshot)
{
    for (const Block &b : PlanReads(elements)) {
        std::vector<std::uint16_t> words;
        if (!link.read(b.function, b.address, b.count, words)) return false;
        for (int k = 0; k < b.count; ++k)
            snapshot.put(b.function, b.address + k, words[static_cast<size_t>(k)]);
    }
    return true;
}

QString ValueText(const Element &e, const std::vector<std::uint16_t> &words)
{
    const Row &row = *e.row;
    if (failedReading(row, words)) return QStringLiteral("错误");
    if (row.scale == Scale::Code) {
        const Code *c = CodeOf(row, words.at(0));
        return c ? QString::fromUtf8(c->text)
                 : QStringLiteral("0x%1").arg(words.at(0), 2, 16, QLatin1Char('0'));
    }
    const double v = ToUnits(row, words);
    if (row.scale == Scale::Long && v < 0) return QString(); // 2^31 or more: no number to show
    return unitsText(row, v);
}

QJsonValue ValueJson(const Element &e, const std::vector<std::uint16_t> &words)
{
    const Row &row = *e.row;
    if (failedReading(row, words)) return QStringLiteral("错误");
    if (row.scale == Scale::Code) {
        const Code *c = CodeOf(row, words.at(0));
        // A code outside the list keeps its number, which a load then refuses by name.
        return c ? QJsonValue(QString::fromUtf8(c->text)) : QJsonValue(static_cast<int>(words.at(0)));
    }
    const double v = ToUnits(row, words);
    if (row.scale == Scale::Long && v < 0) return QJsonValue::Null;
    // The tenths text, so that 25.3 stays 25.3 in the file and not 25.300000000000001.
    return row.scale == Scale::Tenths ? QJsonValue(ValueText(e, words).toDouble()) : QJsonValue(v);
}

std::optional<std::vector<std::uint16_t>> EncodeValue(const Element &e, const QJsonValue &value, QString &why)
{
    const Row &row = *e.row;
    if (row.scale == Scale::Code) {
        const Code *c = value.isString() ? CodeOfText(row, value.toString().toStdString()) : nullptr;
        if (!c || c->value < row.min || c->value > row.max) {
            why = QStringLiteral("应为以下之一: ") + codeList(row);
            return std::nullopt;
        }
        return std::vector<std::uint16_t>{c->value};
    }
    if (!value.isDouble()) {
        why = QStringLiteral("应为数字");
        return std::nullopt;
    }
    std::vector<std::uint16_t> words;
    switch (FromUnits(row, value.toDouble(), words)) {
    case EncodeError::None:
        return words;
    case EncodeError::NotWhole:
        why = row.scale == Scale::Tenths ? QStringLiteral("最多一位小数") : QStringLiteral("应为整数");
        return std::nullopt;
    case EncodeError::OutOfRange:
        why = QStringLiteral("超出范围 (%1 ~ %2)").arg(unitsText(row, row.min), unitsText(row, row.max));
        return std::nullopt;
    }
    return std::nullopt;
}

QJsonValue ArgumentValue(const Element &e, const QString &text)
{
    if (e.row->scale == Scale::Code) return text;
    const std::optional<double> number = ParseDecimal(text);
    return number ? QJsonValue(*number) : QJsonValue(text);
}

QString KeyText(const Element &e)
{
    return QString::fromStdString(e.key);
}

bool IsWritable(const Element &e)
{
    const Kind k = e.row->kind;
    return e.row->writeFunctions != 0 && (k == Kind::Setting || k == Kind::Calibration || k == Kind::Comm);
}
