/*
 * Shows the bus figures as a read-only table that follows the watch while the window is open.
 * BusWatch::changed starts a timer unless one is running, and its timeout calls refresh(), which
 * rebuilds the rows from the watch's statistics. Clearing and copying work on those statistics
 * directly, not on the table's cells.
 */
#include "app/busstatswindow.h"

#include "app/formbuilder.h"
#include "services/buswatch.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

BusStatsWindow::BusStatsWindow(BusWatch &watch, QWidget *parent)
    : QWidget(parent, Qt::Window), m_watch(watch), m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("frmBusStats"));
    setWindowTitle(tr("通讯统计"));
    // Closing deletes the window, so a pointer kept to it must notice that: BusTools holds a
    // QPointer and builds a new window at the next showStats().
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(FormBuilder::font(9));
    m_table->setObjectName(QStringLiteral("tblBusStats"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setColumnCount(int(BusStats::header().size()));
    m_table->setHorizontalHeaderLabels(BusStats::header());
    auto *clear = new QPushButton(tr("清零"), this);
    clear->setObjectName(QStringLiteral("cmdClearStats"));
    auto *copy = new QPushButton(tr("复制"), this);
    copy->setObjectName(QStringLiteral("cmdCopyStats"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(copy);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    connect(clear, &QPushButton::clicked, this, [this] {
        m_watch.stats().clear();
        refresh();
    });
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_watch.stats().text()); });
    // Live, but at most twice a second: a fast poll must not keep the window redrawing.
    auto *pending = new QTimer(this);
    pending->setSingleShot(true);
    pending->setInterval(500);
    connect(pending, &QTimer::timeout, this, &BusStatsWindow::refresh);
    connect(&m_watch, &BusWatch::changed, pending, [pending] {
        // A running timer is not started again: changes arriving every 100 ms would keep pushing
        // the timeout back and the table would not update. This way a change at 0 ms shows at 500
        // ms, together with those in between.
        if (!pending->isActive()) pending->start();
    });
    refresh();
    resize(FormBuilder::px(15000), FormBuilder::px(3600));
}

void BusStatsWindow::refresh()
{
    const QList<BusStats::Row> rows = m_watch.stats().rows();
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = BusStats::cells(rows[r]);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item and deletes the one it replaces, so repeated refreshes do
            // not pile items up.
            m_table->setItem(r, c, item);
        }
    }
    m_table->resizeColumnsToContents();
}
