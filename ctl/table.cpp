#include "table.h"

#include <algorithm>

int DisplayWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // CJK ideographs and punctuation, and the full-width forms such as "（".
        width += (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
                         (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFF60) ||
                         (u >= 0xFFE0 && u <= 0xFFE6)
                     ? 2
                     : 1;
    }
    return width;
}

QString Table::text() const
{
    std::vector<int> widths;
    for (const QStringList &row : m_rows)
        for (int i = 0; i < row.size(); ++i) {
            if (widths.size() <= static_cast<size_t>(i)) widths.push_back(0);
            widths[static_cast<size_t>(i)] = std::max(widths[static_cast<size_t>(i)], DisplayWidth(row[i]));
        }
    QStringList lines;
    for (const QStringList &row : m_rows) {
        QString line;
        for (int i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size())
                line += QString(widths[static_cast<size_t>(i)] - DisplayWidth(row[i]) + 2, u' ');
        }
        while (line.endsWith(u' ')) // an empty last column leaves no padding behind
            line.chop(1);
        lines << line;
    }
    return lines.join(u'\n');
}
