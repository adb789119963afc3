// What the trend window remembers in the settings store (section "Trend"), and where it opens.
#include "trend/trendwindow.h"

#include "trend/valueaxes.h"

#include "settings/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>

namespace Trend {
namespace {

constexpr int kTitleBar = 32; // a window manager's caption, roughly: the frame is not known before show

// The log and the live trend each keep their own window position.
QString geometryKey(bool log)
{
    return log ? QStringLiteral("Trend/LogGeometry") : QStringLiteral("Trend/Geometry");
}

} // namespace

QString TrendWindow::settingsGroup() const
{
    // A log has no station: it takes the names of the station the live trend watched last.
    if (m_station) return QStringLiteral("Trend/Station%1").arg(*m_station);
    // An empty result means that no station has been stored yet. Callers then neither load nor
    // save channel names.
    auto store = Settings::Open();
    const int last = store->value(QStringLiteral("Trend/LastStation"), -1).toInt();
    return last >= 0 ? QStringLiteral("Trend/Station%1").arg(last) : QString();
}

// Restores what saveChoices() and editChannels() stored. It sets controls that build() creates, so
// it has to run after build(). Entries that are missing or do not parse are passed over.
void TrendWindow::loadChoices()
{
    auto store = Settings::Open();
    const QString group = settingsGroup();
    UserChannels user;
    if (!group.isEmpty()) {
        const QStringList names = store->value(group + QStringLiteral("/Names")).toStringList();
        const QStringList units = store->value(group + QStringLiteral("/Units")).toStringList();
        for (int k = 0; k < 4; ++k) {
            // value() gives an empty string past the end of the list, so a short or missing entry
            // leaves the remaining names and units blank.
            user.names[std::size_t(k)] = names.value(k);
            user.units[std::size_t(k)] = units.value(k);
        }
    }
    m_user = user;
    if (m_log) {
        bool ok = false;
        // A log takes the sensor type that a live trend saved last. Without a readable number ok
        // stays false and m_sensorType is left as it was.
        const int code = store->value(QStringLiteral("Trend/SensorType")).toInt(&ok);
        if (ok) m_sensorType = std::uint16_t(code);
    }
    const QStringList fixed = store->value(QStringLiteral("Trend/FixedRanges")).toStringList();
    for (const QString &entry : fixed) {
        const QStringList parts = entry.split(u'\t');
        bool okLo = false, okHi = false;
        const double lo = parts.value(1).toDouble(&okLo), hi = parts.value(2).toDouble(&okHi);
        // An entry is an axis key, a lower and an upper limit joined by tabs, such as bar, 0 and
        // 10. One with another number of parts, a limit that is no number, or limits that are
        // equal or reversed is skipped.
        if (parts.size() == 3 && okLo && okHi && lo < hi) m_axes->setFixed(parts[0], std::pair(lo, hi));
    }
    bool ok = false;
    const qint64 width = store->value(QStringLiteral("Trend/Span")).toLongLong(&ok);
    if (ok && width >= 1000) {
        m_width = width;
        // 600000 selects the ten-minute entry. A width that is not in the list, such as 90000,
        // gives index -1, and the box shows no choice while m_width still holds the width.
        m_spanBox->setCurrentIndex(m_spanBox->findData(QVariant::fromValue<qint64>(width)));
    }
    const int place = store->value(QStringLiteral("Trend/Stats"), 0).toInt();
    // The stored number is the index in the statistics box cast to StatsPlace, so 0 to 2 are valid
    // and anything else falls back to the right side.
    setStatsPlace(place >= 0 && place <= 2 ? StatsPlace(place) : StatsPlace::Right);
    if (!m_log) {
        const int interval = store->value(QStringLiteral("Trend/Interval"), 0).toInt();
        // 0 stands for nothing stored and leaves the poller's own interval. The box is then filled
        // from the poller, not from the store, so it shows the interval in force: 1500 ms reads
        // 1.5.
        if (interval > 0) m_poller.setIntervalMs(interval);
        m_interval->setValue(m_poller.intervalMs() / 1000.0);
    }
    const QStringList hidden = store->value(QStringLiteral("Trend/Hidden")).toStringList();
    for (const QString &h : hidden) {
        const int s = h.toInt(&ok);
        // Only hides: a series not listed keeps the visibility it has. Indexes from 8 up are
        // refused, matching the range that saveChoices() writes.
        if (ok && s >= 0 && s < 8) setSeriesVisible(s, false);
    }
    // Has to stay last because of the early return. When no usable geometry is stored, m_placed
    // stays false and placeBeside() may still choose a position.
    if (!restoreGeometry(store->value(geometryKey(m_log)).toByteArray())) return;
    m_placed = true;
}

void TrendWindow::saveChoices() const
{
    auto store = Settings::Open();
    store->setValue(geometryKey(m_log), saveGeometry());
    store->setValue(QStringLiteral("Trend/Span"), QVariant::fromValue<qint64>(m_width));
    store->setValue(QStringLiteral("Trend/Stats"), m_statsBox->currentIndex());
    QStringList hidden;
    for (int s = 0; s < 8; ++s)
        if (!seriesVisible(s)) hidden << QString::number(s);
    store->setValue(QStringLiteral("Trend/Hidden"), hidden);
    QStringList fixed;
    // Must keep the order and the tabs that loadChoices() splits on.
    for (auto it = m_axes->fixed().cbegin(); it != m_axes->fixed().cend(); ++it)
        fixed << QStringLiteral("%1\t%2\t%3").arg(it.key()).arg(it->first).arg(it->second);
    store->setValue(QStringLiteral("Trend/FixedRanges"), fixed);
    // What follows is written by the live trend alone. A log reads the last station and the sensor
    // type from here and must not replace them.
    if (m_log) return;
    store->setValue(QStringLiteral("Trend/Interval"), m_poller.intervalMs());
    if (m_station) store->setValue(QStringLiteral("Trend/LastStation"), int(*m_station));
    if (m_sensorType) store->setValue(QStringLiteral("Trend/SensorType"), int(*m_sensorType));
}

// Works once, and not at all after a restored geometry, so a position the user chose is kept.
void TrendWindow::placeBeside(const QRect &beside)
{
    if (m_placed) return;
    m_placed = true;
    // The centre of the main window may lie on no screen, for instance when it is partly dragged
    // out of view; the primary screen is used then.
    QScreen *screen = QGuiApplication::screenAt(beside.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const int right = area.right() - beside.right();
    const int left = beside.left() - area.left();
    // A main window from x 300 to 1099 on a screen from 0 to 1919 leaves 820 on the right and 300
    // on the left. The trend then opens at 1100 and is 820 wide, if its minimum width allows that.
    const int room = std::max(right, left);
    // At most 760 with the caption, so 728 for the window itself, since resize() does not count
    // the frame.
    const int height = std::max(std::min(area.height(), 760) - kTitleBar, minimumHeight());
    // Beside it on the roomier side; where that is narrower than the smallest trend, the trend
    // stands at the screen's edge and covers as little of the main window as it can.
    const int width =
        std::clamp(room, minimumWidth(), std::max(std::min(area.width(), 1200), minimumWidth()));
    resize(width, height);
    // QRect::right() is the last column inside the rectangle, hence the + 1 to reach the first one
    // beyond it.
    const int x = right >= left ? std::min(beside.right() + 1, area.right() + 1 - width)
                                : std::max(beside.left() - width, area.left());
    // Level with the top of the main window, moved up if the trend would run off the bottom. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp requires,
    // when the trend is taller than the screen.
    const int y =
        std::clamp(beside.top(), area.top(), std::max(area.top(), area.bottom() + 1 - height - kTitleBar));
    move(x, y);
}

void TrendWindow::editChannels()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QCoreApplication::translate("Trend", "通道名称与单位"));
    auto *grid = new QGridLayout(&dialog);
    grid->addWidget(new QLabel(QCoreApplication::translate("Trend", "名称"), &dialog), 0, 1);
    grid->addWidget(new QLabel(QCoreApplication::translate("Trend", "单位"), &dialog), 0, 2);
    // Index 0 stands for CH5 and index 3 for CH8, here and in UserChannels.
    std::array<QLineEdit *, 4> names{}, units{};
    for (int k = 0; k < 4; ++k) {
        grid->addWidget(new QLabel(QStringLiteral("CH%1").arg(k + 5), &dialog), k + 1, 0);
        names[std::size_t(k)] = new QLineEdit(m_user.names[std::size_t(k)], &dialog);
        names[std::size_t(k)]->setObjectName(QStringLiteral("txtName%1").arg(k + 5));
        names[std::size_t(k)]->setMaxLength(24);
        auto *unit = new QComboBox(&dialog);
        unit->setObjectName(QStringLiteral("cboUnit%1").arg(k + 5));
        unit->setEditable(true);
        unit->addItems({QString(), QStringLiteral("bar"), QStringLiteral("MPa"), QStringLiteral("kPa"),
                        QStringLiteral("%"), QStringLiteral("m³/h"), QStringLiteral("L/min"),
                        QStringLiteral("°C"), QStringLiteral("m")});
        unit->setCurrentText(m_user.units[std::size_t(k)]);
        unit->lineEdit()->setMaxLength(12);
        // Wide enough for the longest unit offered, not only for the empty first one.
        unit->setMinimumContentsLength(6);
        unit->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Keeping the box's line edit lets a typed unit and a picked one be read back the same
        // way.
        units[std::size_t(k)] = unit->lineEdit();
        grid->addWidget(names[std::size_t(k)], k + 1, 1);
        grid->addWidget(unit, k + 1, 2);
    }
    auto *note =
        new QLabel(QCoreApplication::translate("Trend", "CH1~CH4 的单位由模块的传感器类型决定"), &dialog);
    grid->addWidget(note, 5, 0, 1, 3);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    grid->addWidget(buttons, 6, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Nothing has been changed up to here, so Cancel needs no undoing.
    if (dialog.exec() != QDialog::Accepted) return;
    UserChannels user;
    for (int k = 0; k < 4; ++k) {
        user.names[std::size_t(k)] = names[std::size_t(k)]->text().trimmed();
        user.units[std::size_t(k)] = units[std::size_t(k)]->text().trimmed();
    }
    // Applied before the store is looked at, so the names take effect in this window even when
    // there is no station to save them under.
    setUserChannels(user);
    const QString group = settingsGroup();
    if (group.isEmpty()) return;
    auto store = Settings::Open();
    // All four entries are written, blank ones too, because loadChoices() finds them by position.
    store->setValue(group + QStringLiteral("/Names"), QStringList(user.names.begin(), user.names.end()));
    store->setValue(group + QStringLiteral("/Units"), QStringList(user.units.begin(), user.units.end()));
}

} // namespace Trend
