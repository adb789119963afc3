// kv7310ctl's standard streams: data to stdout, messages and figures to stderr.
#include "cli.h"
#include "table.h"

#include "services/busstats.h"

#include <cstdio>

bool OutBytes(const QByteArray &bytes)
{
    // True may mean only that the bytes are buffered; a failure can still show at a flush. The
    // stream's error flag then stays set and makes later calls false until it is cleared.
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) ==
               static_cast<size_t>(bytes.size()) &&
           !std::ferror(stdout);
}

bool Out(const QString &text)
{
    return OutBytes(text.toUtf8() + '\n');
}

void PrintStats(const BusStats &stats)
{
    Table table;
    table.add(BusStats::header());
    for (const BusStats::Row &row : stats.rows())
        table.add(BusStats::cells(row));
    // Flushing stdout first keeps data and figures in order when both streams go to the same
    // place.
    std::fflush(stdout);
    std::fputs((table.text() + u'\n').toUtf8().constData(), stderr);
}

void Err(const QString &text)
{
    std::fflush(stdout);
    std::fputs(("kv7310ctl: " + text).toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}
