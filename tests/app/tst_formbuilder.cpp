/*
 * Builds small control tables by hand and checks that a bad table or an unknown control name
 * throws std::logic_error, and that a list reports the entry really picked. The tables go to
 * FormBuilder::build(), directly or through the form() of a ControlsOnly host, whose accessors
 * then find the built controls by name. The list tests build first, then choose or type as code or
 * user would, and read the position back, with -1 for no choice. Each test function makes its own
 * window, so names taken in one are free in the next.
 */
#include "app/formbuilder.h"
#include "app/widgethost.h"

#include <QComboBox>
#include <QTest>
#include <QWidget>
#include <stdexcept>

namespace {
// Controls only: no request cycle behind them.
class ControlsOnly : public WidgetHost
{
public:
    using WidgetHost::WidgetHost;
    // The tests below only read and change controls and never send a command, so empty bodies and
    // fixed values are enough here.
    void setDataCase(int) override {}
    void SendCmd(const QByteArray &) override {}
    QString stationPrefix() override { return QStringLiteral("01"); }
    std::uint16_t restartGuard() const override { return 0; }
    std::uint16_t commResetGuard() const override { return 0; }
};
} // namespace

// The form builder and the widget host: faults of the tables stop at once, lists report what the
// user actually chose.
class TstFormBuilder : public QObject
{
    Q_OBJECT
private slots:
    void nameTakenTwiceFails_data();
    void nameTakenTwiceFails();
    void editableListIndex_data();
    void editableListIndex();
    void choosingByPosition();
    void unknownControlFails();
};

void TstFormBuilder::nameTakenTwiceFails_data()
{
    QTest::addColumn<bool>("sameBuild");
    QTest::newRow("in one table") << true;
    QTest::newRow("across two tables") << false;
}

void TstFormBuilder::nameTakenTwiceFails()
{
    QFETCH(bool, sameBuild);
    QWidget window;
    FormBuilder form(&window, 9);
    const ControlRow frame{Kind::Frame, "Frame7", nullptr, "波特率", 0, 0, 1500, 900};
    const ControlRow twice[] = {frame, frame};
    if (sameBuild) {
        QVERIFY_THROWS_EXCEPTION(std::logic_error, form.build(twice));
    } else {
        // The span passes one row, so this table has no duplicate in itself. The second build()
        // throws because the window already holds Frame7 from the first.
        form.build(std::span(twice, 1));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, form.build(std::span(twice, 1)));
    }
    // The third field names the parent. No row has built Frame99, so the button has nothing to
    // stand in and build() throws.
    const ControlRow orphan[] = {{Kind::Button, "Command7", "Frame99", "读取", 0, 0, 600, 300}};
    QVERIFY_THROWS_EXCEPTION(std::logic_error, form.build(orphan));
}

void TstFormBuilder::editableListIndex_data()
{
    QTest::addColumn<int>("chosen"); // -1: none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::newRow("start text") << -1 << QString() << -1;
    QTest::newRow("chosen") << 4 << QString() << 4;
    // Typed text outranks the earlier choice: 0~25mA is no entry, so the index falls from 4 to -1.
    // In the next two rows 4~20mA matches entry 5, and 0~10V moves the index from 0 to 2.
    QTest::newRow("typed over a choice") << 4 << "0~25mA" << -1;
    QTest::newRow("typed an entry") << -1 << "4~20mA" << 5;
    QTest::newRow("typed over with another entry") << 0 << "0~10V" << 2;
    QTest::newRow("case matters") << -1 << "0~5v" << -1;
    QTest::newRow("cleared") << 3 << "" << -1;
}

void TstFormBuilder::editableListIndex()
{
    QFETCH(int, chosen);
    QFETCH(QString, typed);
    QFETCH(int, index);
    QWidget window;
    ControlsOnly host(&window, 9);
    const ControlRow rows[] = {{Kind::Combo, "Analog_type1", nullptr, "请选择", 0, 0, 1215, 330, 0,
                                Look::Editable, nullptr, "0~5V|1~5V|0~10V|2~10V|0~20mA|4~20mA"}};
    host.form().build(rows);
    auto *combo = host.form().get<QComboBox>("Analog_type1");
    QCOMPARE(combo->currentText(), QString("请选择"));
    if (chosen >= 0) host.setListIndex("Analog_type1", chosen);
    // A null string means that nothing is typed, while the empty string of the "cleared" row is
    // typed and wipes the field. Choosing comes first so that the typing can override it.
    if (!typed.isNull()) combo->setEditText(typed);
    QCOMPARE(host.listIndex("Analog_type1"), index);
}

void TstFormBuilder::choosingByPosition()
{
    QWidget window;
    ControlsOnly host(&window, 9);
    const ControlRow rows[] = {
        {Kind::Combo, "bt", nullptr, "", 0, 0, 1215, 330, 0, Look::None, nullptr, "1200|不支持|9600|不支持"},
        {Kind::Combo, "Array_type", nullptr, "请选择", 0, 400, 1215, 330, 0, Look::Editable, nullptr,
         "PT100|K"}};
    host.form().build(rows);
    // The same text twice: the position decides.
    host.setListIndex("bt", 3);
    // Entries 1 and 3 share their text, so a search by text would stop at 1.
    QCOMPARE(host.listIndex("bt"), 3);
    host.setListIndex("bt", 4); // beyond the last entry: no choice
    QCOMPARE(host.listIndex("bt"), -1);
    // Clearing an editable list empties its text too, even before anything was chosen.
    host.setListIndex("Array_type", -1);
    QCOMPARE(host.text("Array_type"), QString());
    host.setListIndex("Array_type", 1);
    QCOMPARE(host.text("Array_type"), QString("K"));
}

// A row that names a control no table of its window holds stops at the first access, whichever.
void TstFormBuilder::unknownControlFails()
{
    QWidget window;
    window.setObjectName(QStringLiteral("COMM2"));
    ControlsOnly host(&window, 9);
    const ControlRow rows[] = {{Kind::TextBox, "just1", nullptr, "0", 0, 0, 855, 375}};
    host.form().build(rows);
    host.setText("just1", QStringLiteral("1.5"));
    QCOMPARE(host.text("just1"), "1.5");
    QVERIFY_THROWS_EXCEPTION(std::logic_error, host.text("just2"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, host.setText("just2", QStringLiteral("1")));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, host.listIndex("CHx"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, host.setListIndex("CHx", 0));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, host.setEnabled("Frame_res", false));
    try {
        host.text("CHx");
    } catch (const std::logic_error &e) {
        QCOMPARE(QString::fromLatin1(e.what()), "no control CHx in window COMM2"); // says where to look
    }
}

QTEST_MAIN(TstFormBuilder)
#include "tst_formbuilder.moc"
