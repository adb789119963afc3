/*
 * Turns a list of names into columns, reads the registers behind them through ReadAll, and gives
 * the last sample as text, numbers, JSON, units and fault marks. select() fills m_columns and
 * read() fills m_snapshot; the values are computed from those two on demand, so select() has to
 * come before read(), and read() before a value is asked for. keys() and captions() need only the
 * selection. An analog column has no register of its own: it pairs a raw AD element with its
 * channel's type register, both read into the same snapshot.
 */
#include "live.h"

#include <QCoreApplication>

using namespace RegMap;

namespace {

const char kAnalog[] = "analog";

// Channel values first, as the window's frames stand, then what helps to find a fault.
std::vector<std::string> allNames()
{
    // The names come out in the order of this list, not in that of the register map, because each
    // key is searched in Rows() in turn. A row with a count of 4 gives four names.
    static const char *const rows[] = {"ch#", "module_temp", "resistance#", "ad#_p1", "ad#_p2", "ad#_qorven"};
    std::vector<std::string> names;
    for (const char *key : rows)
        for (const Row &row : Rows())
            if (std::string_view(row.key) == key)
                for (int i = 0; i < row.count; ++i)
                    names.push_back(KeyOf(row, i));
    for (int ch = 1; ch <= 4; ++ch)
        names.push_back(kAnalog + std::to_string(ch));
    return names;
}

Element analogType(const Element &ad)
{
    // Element indexes start at 0 and names at 1: the AD element with index 2 leads to
    // analog_type3.
    return *Find("analog_type" + std::to_string(ad.index + 1));
}

} // namespace

bool LiveValues::select(const QStringList &names, QString &error)
{
    std::vector<std::string> wanted;
    for (const QString &n : names) // "CH1" as "ch1"
        wanted.push_back(n.toLower().toStdString());
    if (wanted.empty()) wanted = allNames();
    m_columns.clear();
    for (const std::string &name : wanted) {
        // sizeof counts the closing zero, so it gives 7, the length of "analog" plus one digit. A
        // longer name such as analog_type1 falls through to the map lookup.
        if (name.rfind(kAnalog, 0) == 0 && name.size() == sizeof kAnalog && name.back() >= '1' &&
            name.back() <= '4') {
            m_columns.push_back({*Find(std::string("ad") + name.back() + "_qorven"), true});
            continue;
        }
        const std::optional<Element> e = Find(name);
        if (!e || e->row->kind != RegMap::Kind::Live) {
            error =
                QCoreApplication::translate("Ctl", "%1: 不是实时值的名称").arg(QString::fromStdString(name));
            return false;
        }
        m_columns.push_back({*e, false});
    }
    return true;
}

QStringList LiveValues::keys() const
{
    QStringList out;
    for (const Column &c : m_columns)
        out << (c.analog ? QString::fromLatin1(kAnalog) + QString::number(c.element.index + 1)
                         : KeyText(c.element));
    return out;
}

QStringList LiveValues::captions() const
{
    QStringList out;
    for (const Column &c : m_columns) {
        const QString ch = QStringLiteral("CH%1").arg(c.element.index + 1);
        if (c.analog)
            out << QCoreApplication::translate("Ctl", "模拟量 ") + ch;
        else if (c.element.row->count > 1)
            out << QCoreApplication::translate("Form", c.element.row->caption) + u' ' + ch;
        else
            out << QCoreApplication::translate("Form", c.element.row->caption);
    }
    return out;
}

std::vector<Element> LiveValues::registersToRead() const
{
    std::vector<Element> out;
    for (const Column &c : m_columns) {
        out.push_back(c.element);
        if (c.analog) out.push_back(analogType(c.element));
    }
    return out;
}

bool LiveValues::read(Link &link)
{
    // Starting empty keeps values of the previous sample from showing through when this read
    // fails.
    m_snapshot = Snapshot();
    return ReadAll(link, registersToRead(), m_snapshot);
}

QString LiveValues::text(const Column &c) const
{
    const std::vector<std::uint16_t> words =
        m_snapshot.words(c.element).value_or(std::vector<std::uint16_t>{});
    if (words.empty()) return QString();
    if (!c.analog) return ValueText(c.element, words);
    const Element type = analogType(c.element);
    const std::uint16_t code = m_snapshot.words(type).value().at(0);
    const AnalogRange *range = AnalogRangeOf(code);
    // The code is padded to two hex digits: 10 shows as 0x0a.
    if (!range) return QCoreApplication::translate("Ctl", "未知类型 0x%1").arg(code, 2, 16, QLatin1Char('0'));
    return QCoreApplication::translate(
        "Code", AnalogText(AdLayout::Qorven, static_cast<std::int16_t>(words[0]), *range).c_str());
}

QStringList LiveValues::texts() const
{
    QStringList out;
    for (const Column &c : m_columns)
        out << text(c);
    return out;
}

QJsonValue LiveValues::json(int column) const
{
    const std::optional<double> v = number(column);
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

const AnalogRange *LiveValues::analogRange(const Column &c) const
{
    const auto type = m_snapshot.words(analogType(c.element));
    return type ? AnalogRangeOf(type->at(0)) : nullptr;
}

std::optional<double> LiveValues::number(int column) const
{
    // at() throws for a column outside the selection, a negative one included, since the cast
    // makes it huge.
    const Column &c = m_columns.at(static_cast<size_t>(column));
    if (c.analog) {
        const auto words = m_snapshot.words(c.element);
        const AnalogRange *range = analogRange(c);
        if (!words || words->empty() || !range) return std::nullopt;
        const auto v = AnalogValue(AdLayout::Qorven, static_cast<std::int16_t>(words->at(0)), *range);
        // To the three decimals it is shown with.
        return v ? std::optional<double>(QString::fromStdString(ThreeDecimals(*v)).toDouble()) : std::nullopt;
    }
    const auto words = m_snapshot.words(c.element);
    return words ? Document::ValueNumber(c.element, *words) : std::nullopt;
}

QString LiveValues::unit(int column) const
{
    const Column &c = m_columns.at(static_cast<size_t>(column));
    if (!c.analog) return {};
    const AnalogRange *range = analogRange(c);
    return range ? QString::fromLatin1(range->unit) : QString();
}

QStringList LiveValues::unitKeys() const
{
    QStringList out = keys();
    // keys() gives one entry per column in the same order, so i serves both. The units follow the
    // types last read: before a read() the keys stay plain.
    for (int i = 0; i < out.size(); ++i)
        if (const QString u = unit(i); !u.isEmpty()) out[i] += u'_' + u;
    return out;
}

QStringList LiveValues::faults() const
{
    QStringList out;
    const QStringList k = keys();
    // Words without a number are a fault, while a column that was not read is left out. An analog
    // channel of unknown type has words but no range, so it is listed too.
    for (int i = 0; i < k.size(); ++i)
        if (m_snapshot.words(m_columns[static_cast<size_t>(i)].element) && !number(i)) out << k[i];
    return out;
}
