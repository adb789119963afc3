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

private:
    struct Column
    {
        RegMap::Element element; // for analog: the channel's layout-3 AD element
        bool analog = false;
    };
    std::vector<RegMap::Element> registersToRead() const;
    QString text(const Column &c) const;

    std::vector<Column> m_columns;
    Snapshot m_snapshot;
};
