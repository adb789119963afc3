/*
 * Keeps a combo box of COM entries sorted by the number parsed back from each entry's text, so the
 * box itself is the only record of its ports. Fill() and Update() both add through Insert(), which
 * skips duplicates and sets the tooltip. An event filter on the box runs the probe and Update()
 * just before the list opens.
 */
#include "app/portlist.h"

#include "app/formbuilder.h"
#include "app/portinfo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace PortList {
namespace {

// Skips the three letters of "COM": "COM12" gives 12.
int numberAt(const QComboBox *list, int i)
{
    return list->itemText(i).mid(3).toInt();
}

// A child of the list, so it goes when the list does; it keeps its own copies of the probe and the
// map.
class Reprober : public QObject
{
public:
    Reprober(QComboBox *list, Probe probe, PortMap map)
        : QObject(list), m_list(list), m_probe(std::move(probe)), m_map(std::move(map))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter sees the event before the box does, so the popup opens with the new entries.
        // With the popup already showing, nothing is probed.
        if (opensList(event) && m_list->isEnabled() && !m_list->view()->isVisible())
            if (const std::optional<std::vector<int>> ports = m_probe()) Update(m_list, *ports, m_map);
        return false; // the list opens as it always does
    }

private:
    bool opensList(QEvent *event) const
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        if (event->type() != QEvent::KeyPress) return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_F4:
        case Qt::Key_Select:
            return true;
        // Without Alt these keys step through the entries and open nothing.
        case Qt::Key_Up:
        case Qt::Key_Down:
            return key->modifiers() & Qt::AltModifier;
        // In an editable box a space is text being typed.
        case Qt::Key_Space:
            return !m_list->isEditable();
        default:
            return false;
        }
    }

    QComboBox *m_list;
    Probe m_probe;
    PortMap m_map;
};

} // namespace

void Fill(QComboBox *list, std::span<const int> ports, const PortMap &map)
{
    list->clear();
    for (const int port : ports)
        Insert(list, port, map);
}

int Insert(QComboBox *list, int port, const PortMap &map)
{
    const QString item = QStringLiteral("COM") + QString::number(port);
    int at = list->findText(item);
    if (at >= 0) return at;
    // Compares numbers, since by text COM10 would come before COM2. With COM1 and COM5 listed,
    // port 3 goes in at position 1.
    at = 0;
    while (at < list->count() && numberAt(list, at) < port)
        ++at;
    list->insertItem(at, item);
    list->setItemData(at, PortToolTip(map.devicePath(port)), Qt::ToolTipRole);
    FitTexts(list);
    return at;
}

void Update(QComboBox *list, std::span<const int> ports, const PortMap &map)
{
    const QString chosen = list->currentIndex() >= 0 ? list->currentText() : QString();
    // Runs backwards, so a removal does not shift the positions still to be visited.
    for (int i = list->count() - 1; i >= 0; --i)
        if (i != list->currentIndex() &&
            std::find(ports.begin(), ports.end(), numberAt(list, i)) == ports.end())
            list->removeItem(i);
    for (const int port : ports)
        Insert(list, port, map);
    // A list that was empty takes its first entry as chosen: the user has chosen nothing yet.
    if (chosen.isEmpty()) list->setCurrentIndex(-1);
}

void ReprobeOnOpen(QComboBox *list, Probe probe, PortMap map)
{
    list->installEventFilter(new Reprober(list, std::move(probe), std::move(map)));
}

} // namespace PortList
