#pragma once
#include "values.h"

#include <QStringList>

// The live values of `read` and `watch`: registers of the map, plus the analog value of each
// channel computed from its raw AD value by the channel's analog type, as the window does.
class LiveValues
{
public:
    // `names` empty: everything. False with `error` naming an unknown or non-live name.
    bool select(const QStringList &names, QString &error);
    QStringList keys() const;
    QStringList captions() const;
    // Reads the selection; false (link error set) when a read fails.
    bool read(Link &link);
    QStringList texts() const;
    QJsonValue json(int column) const;
    // The column's value as a number (analog values in their unit), nullopt for a fault mark
    // or nothing read.
    std::optional<double> number(int column) const;
    // The unit of an analog column by the type last read ("V", "mA"); empty for the others.
    QString unit(int column) const;
    // Keys with the unit of analog columns appended ("analog1_mA"), for JSON and CSV.
    QStringList unitKeys() const;
    // The keys whose last reading carried a fault mark.
    QStringList faults() const;

private:
    struct Column
    {
        RegMap::Element element; // for analog: the channel's layout-3 AD element
        bool analog = false;
    };
    std::vector<RegMap::Element> registersToRead() const;
    QString text(const Column &c) const;
    // The analog input range its type register names; none for an unknown type or before a read.
    const RegMap::AnalogRange *analogRange(const Column &c) const;

    std::vector<Column> m_columns;
    Snapshot m_snapshot;
};
