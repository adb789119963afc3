// The trend window's exports: the samples between the cursors as CSV, PNG and SVG files of the
// plot as it stands, and the clipboard.
#include "trend/trendwindow.h"

#include "files/safewrite.h"
#include "services/logstatus.h"
#include "services/spanstats.h"
#include "trend/cursors.h"

#include "document/csvlog.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QSvgGenerator>
#include <qcustomplot.h>

namespace Trend {

// Both pictures are made in memory first and written whole: a failure leaves an existing file
// as it was.
bool TrendWindow::exportPng(const QString &path)
{
    // A redraw that is waiting, or was put off while the window was hidden, is made now, so that
    // the picture holds the current span and series.
    if (m_refresh.isActive() || m_stale) refresh();
    QImage image = m_plot->toPixmap().toImage();
    // 96 dots an inch over 0.0254 m is 3779.5, rounded to 3780.
    constexpr int kDotsPerMeter = 3780; // 96 dpi, as the plot's own PNG export marks it
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QString error;
    // If the encoding fails, WriteFileSafely() is not reached and error stays empty; the message
    // is then made below.
    if (image.save(&png, "PNG") && WriteFileSafely(path, png.data(), error)) return true;
    m_tell(error.isEmpty() ? CannotWriteFile(path, tr("无法生成图片")) : error);
    return false;
}

bool TrendWindow::exportSvg(const QString &path)
{
    if (m_refresh.isActive() || m_stale) refresh();
    QBuffer svgData;
    svgData.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&svgData);
        // Size and view box are the widget's own, so one plot pixel is one SVG unit.
        svg.setSize(m_plot->size());
        svg.setViewBox(m_plot->rect());
        svg.setTitle(windowTitle());
        QCPPainter painter;
        if (!painter.begin(&svg)) {
            m_tell(CannotWriteFile(path, tr("无法生成图片")));
            return false;
        }
        m_plot->toPainter(&painter, m_plot->width(), m_plot->height());
        // The generator completes the document in the buffer when painting ends, so svgData is
        // read only after this.
        painter.end();
    }
    QString error;
    if (WriteFileSafely(path, svgData.data(), error)) return true;
    m_tell(error);
    return false;
}

bool TrendWindow::exportCsv(const QString &path)
{
    const bool between = m_cursors->both();
    // Either cursor may stand first: A at 9000 and B at 4000 give 4000 to 9000. Both times are
    // read only when both() holds.
    const std::int64_t from = between ? std::min(*m_cursors->time(0), *m_cursors->time(1)) : m_from;
    const std::int64_t to = between ? std::max(*m_cursors->time(0), *m_cursors->time(1)) : m_to;
    const bool temperature = m_temperature->isChecked();
    QStringList keys = Document::LogKeys();
    if (temperature) keys << QStringLiteral("module_temp");
    QByteArray csv = Document::CsvHeader(keys);
    // Both ends are included, and the rows come from the store, not from the thinned points on the
    // plot. A span without samples gives the header alone.
    for (std::size_t i = FirstAtOrAfter(m_store, from); i < m_store.size() && m_store.time(i) <= to; ++i) {
        QList<std::optional<double>> values;
        QStringList failed;
        for (int s = 0; s < keys.size(); ++s) {
            // The key's position is also the series index in the store, so the keys must stay in
            // series order. A missing value leaves its cell without a number and puts its key
            // among those handed to LogStatus().
            values << m_store.value(i, s);
            if (!values.back()) failed << keys[s];
        }
        const RowStatus status = m_store.status(i);
        csv += Document::CsvRow(QDateTime::fromMSecsSinceEpoch(m_store.time(i)), values,
                                LogStatus(status, failed));
    }
    QString error;
    if (WriteFileSafely(path, csv, error)) return true;
    m_tell(error);
    return false;
}

void TrendWindow::copyToClipboard()
{
    if (m_refresh.isActive() || m_stale) refresh();
    QApplication::clipboard()->setPixmap(m_plot->toPixmap());
}

} // namespace Trend
