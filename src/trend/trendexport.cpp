// The trend window's pictures: PNG and SVG files of the plot as it stands, and the clipboard.
#include "trend/trendwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QSvgGenerator>
#include <qcustomplot.h>

namespace Trend {
namespace {

QString cannotWrite(const QString &path)
{
    return QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path));
}

} // namespace

bool TrendWindow::exportPng(const QString &path)
{
    if (m_refresh.isActive()) refresh();
    if (m_plot->savePng(path)) return true;
    m_tell(cannotWrite(path));
    return false;
}

bool TrendWindow::exportSvg(const QString &path)
{
    if (m_refresh.isActive()) refresh();
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        m_tell(cannotWrite(path));
        return false;
    }
    probe.close();
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(m_plot->size());
    svg.setViewBox(m_plot->rect());
    svg.setTitle(windowTitle());
    QCPPainter painter;
    if (!painter.begin(&svg)) {
        m_tell(cannotWrite(path));
        return false;
    }
    m_plot->toPainter(&painter, m_plot->width(), m_plot->height());
    painter.end();
    return true;
}

void TrendWindow::copyToClipboard()
{
    if (m_refresh.isActive()) refresh();
    QApplication::clipboard()->setPixmap(m_plot->toPixmap());
}

} // namespace Trend
