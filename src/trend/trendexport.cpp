// The trend window's pictures: PNG and SVG files of the plot as it stands, and the clipboard.
#include "trend/trendwindow.h"

#include "files/safewrite.h"

#include <QApplication>
#include <QClipboard>
#include <QBuffer>
#include <QImage>
#include <QSvgGenerator>
#include <qcustomplot.h>

namespace Trend {

// Both pictures are made in memory first and written whole: a failure leaves an existing file
// as it was.
bool TrendWindow::exportPng(const QString &path)
{
    if (m_refresh.isActive()) refresh();
    QImage image = m_plot->toPixmap().toImage();
    constexpr int kDotsPerMeter = 3780; // 96 dpi, as the plot's own PNG export marks it
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QString error;
    if (image.save(&png, "PNG") && WriteFileSafely(path, png.data(), error)) return true;
    m_tell(error.isEmpty() ? CannotWriteFile(path, QStringLiteral("无法生成图片")) : error);
    return false;
}

bool TrendWindow::exportSvg(const QString &path)
{
    if (m_refresh.isActive()) refresh();
    QBuffer svgData;
    svgData.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&svgData);
        svg.setSize(m_plot->size());
        svg.setViewBox(m_plot->rect());
        svg.setTitle(windowTitle());
        QCPPainter painter;
        if (!painter.begin(&svg)) {
            m_tell(CannotWriteFile(path, QStringLiteral("无法生成图片")));
            return false;
        }
        m_plot->toPainter(&painter, m_plot->width(), m_plot->height());
        painter.end();
    }
    QString error;
    if (WriteFileSafely(path, svgData.data(), error)) return true;
    m_tell(error);
    return false;
}

void TrendWindow::copyToClipboard()
{
    if (m_refresh.isActive()) refresh();
    QApplication::clipboard()->setPixmap(m_plot->toPixmap());
}

} // namespace Trend
