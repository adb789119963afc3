#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// Rows of texts in columns aligned on a terminal, where a Chinese character takes two cells.
class Table
{
public:
    void add(const QStringList &row) { m_rows.push_back(row); }
    QString text() const;

private:
    std::vector<QStringList> m_rows;
};

// Terminal cells of `text`.
int DisplayWidth(const QString &text);
