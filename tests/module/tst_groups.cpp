#include "module/groups.h"

#include <QSet>
#include <QTest>

// The registered groups as tables: what each window builds from them must fit together, and the
// codes of both windows share the main window's DataCase.
class TstGroups : public QObject
{
    Q_OBJECT
private slots:
    void replyCodesAreUnique();
    void rowsNameExistingControls_data();
    void rowsNameExistingControls();
    void readsAndWritesAreConsistent();
};

namespace {
// The groups of one window: object names are unique within a window only.
using Window = std::span<const ModuleGroup *const>;

// The groups of both windows.
QList<const ModuleGroup *> everyGroup()
{
    QList<const ModuleGroup *> groups;
    for (const Window window : {AllGroups(), SecondPortGroups()})
        groups.append(QList<const ModuleGroup *>(window.begin(), window.end()));
    return groups;
}

QHash<QString, Kind> allControls(Window window)
{
    QHash<QString, Kind> names;
    for (const ModuleGroup *group : window)
        for (const ControlRow &c : group->controls)
            names.insert(QString::fromLatin1(c.name), c.kind);
    return names;
}
} // namespace

void TstGroups::replyCodesAreUnique()
{
    QHash<int, QString> seen;
    for (const ModuleGroup *group : everyGroup())
        for (const Operation &row : group->operations) {
            if (row.code == 0) continue; // writes all share code 0
            QVERIFY2(!seen.contains(row.code), qPrintable(QStringLiteral("code %1: %2 and %3")
                                                              .arg(row.code)
                                                              .arg(seen.value(row.code), row.button)));
            seen.insert(row.code, QString::fromLatin1(row.button));
        }
    // -1 belongs to the auto-detection: no operation may claim it.
    QVERIFY(!seen.contains(-1));
}

void TstGroups::rowsNameExistingControls_data()
{
    QTest::addColumn<bool>("secondPort");
    QTest::newRow("main window") << false;
    QTest::newRow("COMM2") << true;
}

void TstGroups::rowsNameExistingControls()
{
    QFETCH(bool, secondPort);
    const Window window = secondPort ? SecondPortGroups() : AllGroups();
    const QHash<QString, Kind> controls = allControls(window);
    QSet<QString> buttons;
    for (const ModuleGroup *group : window) {
        for (const Operation &row : group->operations) {
            const QString button = QString::fromLatin1(row.button);
            QVERIFY2(controls.value(button, Kind::Frame) == Kind::Button, row.button);
            QVERIFY2(!buttons.contains(button), qPrintable(button + " has two rows"));
            buttons.insert(button);
            for (const QString &field : Fields(row))
                QVERIFY2(controls.contains(field), qPrintable(button + ": no control " + field));
        }
        for (const ListHook &hook : group->hooks)
            QVERIFY2(controls.value(QString::fromLatin1(hook.list), Kind::Frame) == Kind::Combo, hook.list);
    }
}

void TstGroups::readsAndWritesAreConsistent()
{
    for (const ModuleGroup *group : everyGroup())
        for (const Operation &row : group->operations) {
            // A read decodes under its own code; a write (06, 10) stores 0 and is never decoded.
            const int f = row.request.function;
            if (f == 0x03 || f == 0x04) {
                QVERIFY2(row.code > 0 && row.decode, row.button);
                QVERIFY2(row.request.count >= Fields(row).size() || row.blank == Blank::List, row.button);
            } else if (f == 0x06 && !row.fields) {
                // A command sends a fixed guard value; only one whose echo is judged has a code.
                QVERIFY2((row.code == 0) == !row.decode, row.button);
            } else if (f == 0x06 || f == 0x10) {
                QVERIFY2(row.code == 0 && !row.decode, row.button);
                if (f == 0x06) QCOMPARE(Fields(row).size(), 1);
                if (f == 0x10) QCOMPARE(Fields(row).size(), row.request.count);
            }
        }
}

QTEST_APPLESS_MAIN(TstGroups)
#include "tst_groups.moc"
