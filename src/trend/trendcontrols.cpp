/*
 * Creates the trend window's controls, arranges them in rows above the plot and connects each one
 * to its action. build() makes the widgets first, then the plot, then the layout, and connects
 * signals last, so that the starting values set along the way trigger nothing. A log goes through
 * the same steps and has the live-only controls hidden afterwards, so the member pointers are
 * valid in both kinds of window.
 */
#include "trend/trendwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>
#include <qcustomplot.h>

// The trend window's rows of controls and what each one does; the plot is built beside them.

namespace Trend {
namespace {

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// Runs once per window, since a widget takes one top-level layout. m_log must be set before the
// call, because it decides which rows are laid out.
void TrendWindow::build()
{
    auto *sampling = new QHBoxLayout;
    sampling->addWidget(new QLabel(QCoreApplication::translate("Trend", "采样间隔"), this));
    m_interval = new QDoubleSpinBox(this);
    m_interval->setObjectName(QStringLiteral("spnInterval"));
    m_interval->setDecimals(1);
    m_interval->setSingleStep(0.5);
    // The poller's limits are in milliseconds, the box shows seconds. The range has to be set
    // before a value, which the box would otherwise clamp to its default limits.
    m_interval->setRange(Poller::kMinIntervalMs / 1000.0, Poller::kMaxIntervalMs / 1000.0);
    m_interval->setSuffix(QCoreApplication::translate("Trend", " 秒"));
    m_interval->setValue(1.0);
    sampling->addWidget(m_interval);
    m_floor = new QLabel(this);
    m_floor->setObjectName(QStringLiteral("lblFloor"));
    m_floor->setToolTip(QCoreApplication::translate("Trend", "一次读取所需的时间"));
    sampling->addWidget(m_floor);
    m_temperature = new QCheckBox(QCoreApplication::translate("Trend", "模块温度"), this);
    m_temperature->setObjectName(QStringLiteral("chkTemperature"));
    sampling->addWidget(m_temperature);
    sampling->addSpacing(12);
    m_pause = button("cmdPause", QCoreApplication::translate("Trend", "暂停"), this);
    sampling->addWidget(m_pause);
    QPushButton *clearButton = button("cmdClear", QCoreApplication::translate("Trend", "清除"), this);
    sampling->addWidget(clearButton);
    sampling->addStretch(1);

    auto *files = new QHBoxLayout;
    m_record = button("cmdRecord", QCoreApplication::translate("Trend", "记录CSV…"), this);
    files->addWidget(m_record);
    auto *splitLabel = new QLabel(QCoreApplication::translate("Trend", "文件分割"), this);
    files->addWidget(splitLabel);
    m_split = new QSpinBox(this);
    m_split->setObjectName(QStringLiteral("spnSplit"));
    m_split->setRange(0, 4096);
    m_split->setSuffix(QStringLiteral(" MB"));
    // Shown in place of the number at the minimum, so 0 reads as a new file each day and not as 0
    // MB.
    m_split->setSpecialValueText(QCoreApplication::translate("Trend", "每天"));
    m_split->setToolTip(
        QCoreApplication::translate("Trend", "每天一个新文件；设定大小后，文件达到该大小也换新文件"));
    files->addWidget(m_split);
    files->addSpacing(12);

    auto *view = new QHBoxLayout;
    view->addWidget(new QLabel(QCoreApplication::translate("Trend", "时间段"), this));
    m_spanBox = new QComboBox(this);
    m_spanBox->setObjectName(QStringLiteral("cboSpan"));
    // The second member is the width in milliseconds that showLast() receives, with 0 for the
    // whole recording. loadChoices() finds an entry by this number, so changing one makes a stored
    // span match no entry.
    const std::pair<const char *, std::int64_t> spans[] = {
        {QT_TRANSLATE_NOOP("Trend", "1 分钟"), 60'000},
        {QT_TRANSLATE_NOOP("Trend", "10 分钟"), 600'000},
        {QT_TRANSLATE_NOOP("Trend", "1 小时"), 3'600'000},
        {QT_TRANSLATE_NOOP("Trend", "8 小时"), 8 * 3'600'000},
        {QT_TRANSLATE_NOOP("Trend", "24 小时"), 24 * 3'600'000},
        {QT_TRANSLATE_NOOP("Trend", "全部"), 0}};
    // QT_TRANSLATE_NOOP only marks the texts for extraction; the translation itself is looked up
    // here.
    for (const auto &[text, ms] : spans)
        m_spanBox->addItem(QCoreApplication::translate("Trend", text), QVariant::fromValue<qint64>(ms));
    m_spanBox->setCurrentIndex(1);
    view->addWidget(m_spanBox);
    m_follow = new QCheckBox(QCoreApplication::translate("Trend", "跟随最新"), this);
    m_follow->setObjectName(QStringLiteral("chkFollow"));
    m_follow->setChecked(true);
    view->addWidget(m_follow);
    QPushButton *resetButton = button("cmdResetView", QCoreApplication::translate("Trend", "全部显示"), this);
    resetButton->setToolTip(
        QCoreApplication::translate("Trend", "显示全部采样并跟随最新，取消固定的坐标范围"));
    view->addWidget(resetButton);
    view->addSpacing(12);
    m_cursorBox = new QCheckBox(QCoreApplication::translate("Trend", "光标"), this);
    m_cursorBox->setObjectName(QStringLiteral("chkCursors"));
    m_cursorBox->setToolTip(
        QCoreApplication::translate("Trend", "单击曲线放置光标A、B；拖动光标移动；右键单击光标删除"));
    view->addWidget(m_cursorBox);
    QPushButton *noteButton = button("cmdAddMark", QCoreApplication::translate("Trend", "添加标记…"), this);
    view->addWidget(noteButton);
    QPushButton *channelsButton =
        button("cmdChannels", QCoreApplication::translate("Trend", "名称与单位…"), this);
    channelsButton->setToolTip(QCoreApplication::translate("Trend", "CH5~CH8 的名称与单位"));
    view->addWidget(channelsButton);
    view->addStretch(1);

    // These go into the files row, behind the recording controls that were added to it earlier.
    QPushButton *csvButton = button("cmdExportCsv", QCoreApplication::translate("Trend", "导出CSV…"), this);
    csvButton->setToolTip(QCoreApplication::translate("Trend", "光标之间的采样，没有光标时为显示的时间段"));
    QPushButton *pngButton = button("cmdExportPng", QCoreApplication::translate("Trend", "导出PNG…"), this);
    QPushButton *svgButton = button("cmdExportSvg", QCoreApplication::translate("Trend", "导出SVG…"), this);
    QPushButton *copyButton = button("cmdCopy", QCoreApplication::translate("Trend", "复制图片"), this);
    for (QPushButton *b : {csvButton, pngButton, svgButton, copyButton})
        files->addWidget(b);
    files->addSpacing(12);
    files->addWidget(new QLabel(QCoreApplication::translate("Trend", "统计表"), this));
    m_statsBox = new QComboBox(this);
    m_statsBox->setObjectName(QStringLiteral("cboStats"));
    // The order must follow StatsPlace, because the index is cast to it here and in loadChoices(),
    // and is also what saveChoices() stores.
    m_statsBox->addItems({QCoreApplication::translate("Trend", "右侧"),
                          QCoreApplication::translate("Trend", "下方"),
                          QCoreApplication::translate("Trend", "隐藏")});
    files->addWidget(m_statsBox);
    files->addStretch(1);

    // Has to come before the splitter, which takes m_plot and m_statsPane.
    buildPlot();

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));

    m_body = new QSplitter(Qt::Horizontal, this);
    // Keeps either pane from being dragged down to nothing.
    m_body->setChildrenCollapsible(false);
    m_body->addWidget(m_plot);
    m_body->addWidget(m_statsPane);
    // Extra width goes to the plot; the statistics keep theirs when the window grows.
    m_body->setStretchFactor(0, 1);
    m_body->setStretchFactor(1, 0);
    auto *layout = new QVBoxLayout(this);
    // In a log this row never joins the window's layout, so nothing else would delete it; that is
    // done by hand below.
    if (!m_log) layout->addLayout(sampling);
    layout->addLayout(view);
    layout->addLayout(files);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_status);
    if (m_log) {
        // A log is only looked at: nothing of the sampling row belongs to it.
        for (QLayoutItem *item = sampling->takeAt(0); item; item = sampling->takeAt(0)) {
            // Deleting a layout item does not delete its widget, which belongs to the window. The
            // widgets are therefore hidden, and stay usable through their members. Spacing items
            // have no widget.
            if (QWidget *w = item->widget()) w->hide();
            delete item;
        }
        delete sampling;
        // The files row itself stays, since the export buttons and the statistics box beside these
        // serve a log too.
        for (QWidget *w : {static_cast<QWidget *>(m_record), static_cast<QWidget *>(splitLabel),
                           static_cast<QWidget *>(m_split)})
            w->hide();
        m_follow->setText(QCoreApplication::translate("Trend", "显示末尾"));
    }

    // Starting the timer again before the event loop gets to it still gives one refresh(), so
    // several changes in a row cost a single redraw.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &TrendWindow::refresh);

    connect(m_interval, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        // Rounded because a product such as 2.3 * 1000 can land just under the whole number, and a
        // plain cast would then lose a millisecond.
        m_poller.setIntervalMs(int(std::lround(seconds * 1000)));
        updateFloor();
    });
    // Reading the temperature, showing its series and the time one reading takes change together,
    // so the three are updated in one place.
    connect(m_temperature, &QCheckBox::toggled, this, [this](bool on) {
        m_poller.setTemperature(on);
        setSeriesVisible(kTemperature, on);
        updateFloor();
    });
    connect(m_pause, &QPushButton::clicked, this, [this] { setPaused(!m_paused); });
    connect(clearButton, &QPushButton::clicked, this, &TrendWindow::clear);
    connect(m_follow, &QCheckBox::toggled, this, &TrendWindow::setFollow);
    connect(resetButton, &QPushButton::clicked, this, &TrendWindow::resetView);
    // activated comes only from a choice by the user. The setCurrentIndex() in loadChoices()
    // therefore does not call showLast().
    connect(m_spanBox, &QComboBox::activated, this,
            [this](int index) { showLast(m_spanBox->itemData(index).toLongLong()); });
    connect(m_cursorBox, &QCheckBox::toggled, this, &TrendWindow::setCursorsOn);
    connect(noteButton, &QPushButton::clicked, this, &TrendWindow::addNote);
    connect(channelsButton, &QPushButton::clicked, this, &TrendWindow::editChannels);
    connect(m_statsBox, &QComboBox::activated, this, [this](int index) { setStatsPlace(StatsPlace(index)); });
    // One button starts and stops. It asks the recorder instead of keeping a flag, because the
    // recorder also stops by itself when a write fails.
    connect(m_record, &QPushButton::clicked, this, [this] {
        if (m_recorder.active()) {
            stopRecording();
            return;
        }
        const QString folder = QFileDialog::getExistingDirectory(
            this, QCoreApplication::translate("Trend", "选择记录文件夹"), QDir::homePath());
        // A cancelled dialog returns an empty string, here and in the export handlers below, and
        // then nothing happens.
        if (!folder.isEmpty()) startRecording(folder);
    });
    // The handlers below capture this by value, since the local is gone by the time a button is
    // clicked. It only asks for a path; writing is left to the caller.
    const auto saveAs = [this](const QString &title, const QString &file, const QString &filter) {
        return QFileDialog::getSaveFileName(this, title, QDir::home().filePath(file), filter);
    };
    connect(csvButton, &QPushButton::clicked, this, [this, saveAs] {
        const QString path =
            saveAs(QCoreApplication::translate("Trend", "导出CSV"),
                   QCoreApplication::translate("Trend", "曲线.csv"), QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty()) exportCsv(path);
    });
    connect(pngButton, &QPushButton::clicked, this, [this, saveAs] {
        const QString path =
            saveAs(QCoreApplication::translate("Trend", "导出PNG"),
                   QCoreApplication::translate("Trend", "实时曲线.png"), QStringLiteral("PNG (*.png)"));
        if (!path.isEmpty()) exportPng(path);
    });
    connect(svgButton, &QPushButton::clicked, this, [this, saveAs] {
        const QString path =
            saveAs(QCoreApplication::translate("Trend", "导出SVG"),
                   QCoreApplication::translate("Trend", "实时曲线.svg"), QStringLiteral("SVG (*.svg)"));
        if (!path.isEmpty()) exportSvg(path);
    });
    connect(copyButton, &QPushButton::clicked, this, &TrendWindow::copyToClipboard);
    // Left to the end, when the controls and the plot have all been made.
    applyUnits();
}

} // namespace Trend
