/*
 * Checks the main window's menus and the monitor box by their visible effects. The menu tests
 * build a real window over a fake serial library, fire its actions directly and then look at
 * widgets, stored settings, the fake's records and the messages caught by a hook. The stamp and
 * save tests need no window and drive a Monitor on a bare text box. Fixture state is shared, so
 * init() resets the fake, the message list and the settings before each test or data row, and
 * cleanup() takes the hook away.
 */
#include "app/frmmain.h"
#include "app/mainmenu.h"
#include "app/monitor.h"
#include "app/msgbox.h"
#include "fakepcomm.h"
#include "lang/language.h"
#include "settings/settings.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <memory>

// The menu bar above the form and the monitor box's line bound, time stamps and saving.
class TstMainMenu : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void entries_data();
    void entries();
    void autoDetectEntryRunsTheScanAndKeepsTheButtonHidden();
    void entriesOpenTheirWindowsAndMessages();
    void usageNamesEveryEntry_data();
    void usageNamesEveryEntry();
    void languageIsRememberedForTheNextStart();
    void rs485EntryKeepsThePortsSetting();
    void monitorKeepsItsLastLines();
    void monitorStampsRecordsWhenAsked();
    void monitorSavesItsTextWhole();

private:
    // The window works on the fixture's own m_lib, so a test can still set the fake's answers
    // after this call and read what was asked of it. The returned pointer is local to the test, so
    // the window is gone before cleanup() runs.
    std::unique_ptr<frmMain> makeWindow(MainOptions options = {})
    {
        auto w = std::make_unique<frmMain>(m_lib, m_tick, std::move(options));
        w->show();
        return w;
    }

    FakePComm m_lib;
    SystemTick m_tick;
    QList<ShownMessage> m_messages;
};

void TstMainMenu::init()
{
    m_lib = FakePComm();
    // The RS-485 test picks COM3 by name, so port 3 has to be among those present.
    m_lib.present = {1, 3};
    m_messages.clear();
    SetMessageHook([this](const ShownMessage &m) { m_messages << m; });
    // Settings outlive a window. A language or a port's RS-485 entry left by one test would change
    // the ticks the next one expects.
    Settings::Open()->clear();
}

void TstMainMenu::cleanup()
{
    // The hook captures this. Qt Test calls cleanup() after a failed test as well, so it is
    // removed on that path too.
    SetMessageHook({});
}

void TstMainMenu::entries_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");
    // An empty string in the list stands for a separator, so the rows fix the grouping as well as
    // the order of the entries.
    QTest::newRow("file") << "mnuFile"
                          << "文件(&F)"
                          << QStringList{
                                 "备份模块配置…", "恢复模块配置…", "", "打开记录…", "", "保存监视记录…", "",
                                 "退出"};
    QTest::newRow("tools") << "mnuTools"
                           << "工具(&T)" << QStringList{"实时曲线…", "自动查找",  "通迅口2",
                                                        "",          "通讯统计…", "记录通讯…",
                                                        "显示解析",  "",          "RS-485 收发控制"};
    QTest::newRow("help") << "mnuHelp"
                          << "帮助(&H)" << QStringList{"使用说明", "关于", "语言"};
    QTest::newRow("language") << "mnuLanguage"
                              << "语言" << QStringList{"中文", "English"};
}

void TstMainMenu::entries()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, items);
    auto w = makeWindow();
    // The lookup by object name is recursive, so the language submenu is found in the same way as
    // the top-level menus.
    auto *m = w->menu()->findChild<QMenu *>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), title);
    QStringList texts;
    // Separators are turned into empty strings to match the rows: the file menu's five entries and
    // three separators give eight strings.
    for (const QAction *a : m->actions())
        texts << (a->isSeparator() ? QString("") : a->text());
    QCOMPARE(texts, items);
}

void TstMainMenu::autoDetectEntryRunsTheScanAndKeepsTheButtonHidden()
{
    auto w = makeWindow();
    auto *button = w->findChild<QPushButton *>("Command1");
    QVERIFY(!button->isVisible());
    // trigger() calls directly connected slots before it returns, so the checks below need no
    // waiting.
    w->menu()->autoDetect()->trigger();
    QVERIFY(w->oAC() && w->oAC()->Running());
    QCOMPARE(w->DataCase, -1);
    QVERIFY(!button->isVisible());
    QVERIFY(!button->isEnabled()); // the scan's own state, as after a click on the button
}

void TstMainMenu::entriesOpenTheirWindowsAndMessages()
{
    auto w = makeWindow();
    w->menu()->comm2()->trigger();
    QVERIFY(w->comm2() && w->comm2()->isVisible());
    w->menu()->about()->trigger();
    w->menu()->help()->trigger();
    // Two messages in all: opening the second port's window told nothing. The indexes below follow
    // the order of the triggers, about before help.
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages[0].title, QString("关于"));
    QVERIFY(m_messages[0].text.contains("GPL-3.0-or-later"));
    QCOMPARE(m_messages[1].title, QString("使用说明"));
    w->menu()->exit()->trigger();
    QVERIFY(!w->isVisible());
    QVERIFY(!w->oComm()); // closed as by the window's close button: port and channel released
}

void TstMainMenu::usageNamesEveryEntry_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

// 帮助 > 使用说明 tells of every entry of the menus but the self-evident ones.
void TstMainMenu::usageNamesEveryEntry()
{
    QFETCH(bool, english);
    // Put back even when a check returns early. Declared before the window, the guard runs after
    // the window is destroyed.
    const auto back = qScopeGuard([] { Language::Install(Language::Lang::Chinese); });
    // The language has to be in place before the window is built, since entry names and help text
    // are compared with each other.
    if (english) QVERIFY(Language::Install(Language::Lang::English));
    auto w = makeWindow();
    const QString usage = MainMenu::HelpText();
    QVERIFY(!usage.isEmpty());
    const QList<QAction *> evident{w->menu()->exit(), w->menu()->help(), w->menu()->about(),
                                   w->menu()->chinese(), w->menu()->english()};
    for (const char *menu : {"mnuFile", "mnuTools", "mnuHelp"}) {
        for (QAction *a : w->menu()->findChild<QMenu *>(menu)->actions()) {
            if (a->isSeparator() || evident.contains(a)) continue;
            // An entry that opens a submenu is looked up by the submenu's title; the submenu's own
            // entries are not walked.
            QString name = a->menu() ? a->menu()->title() : a->text();
            // The ellipsis and the mnemonic mark belong to the menu only: "打开记录…" is searched for
            // as "打开记录".
            name.remove(QStringLiteral("…")).remove(u'&');
            QVERIFY2(usage.contains(name), qPrintable(name));
        }
    }
}

// 工具 > RS-485 收发控制 for the chosen port: kept in the settings as kv7310ctl reads them, asked
// of the port at once, a driver's refusal told once; unticked, nothing is asked any more.
void TstMainMenu::rs485EntryKeepsThePortsSetting()
{
    auto w = makeWindow();
    auto *combo = w->findChild<QComboBox *>("ComboPort");
    combo->setCurrentIndex(combo->findText("COM3"));
    m_lib.rs485Answer = Rs485Result::Refused;
    auto *tools = w->findChild<QMenu *>("mnuTools");
    QAction *entry = w->menu()->rs485();
    // Emitted by hand in place of opening the menu, so that the entry shows the state of the port
    // chosen above.
    emit tools->aboutToShow();
    QVERIFY(entry->isEnabled() && !entry->isChecked());
    entry->trigger();
    QCOMPARE(Settings::Open()->value("Ports/COM3_RS485").toString(), QStringLiteral("0,0"));
    // The optional tells the two requests apart: one holding a default Rs485Mode after ticking, an
    // empty one after unticking.
    QCOMPARE(m_lib.rs485Asked.value(3), std::optional(Rs485Mode{}));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].text.contains("COM3 的驱动不支持 RS-485 收发控制"),
             qPrintable(m_messages[0].text));
    emit tools->aboutToShow();
    // The driver's refusal does not undo the choice: the entry is still ticked when the menu is
    // shown again.
    QVERIFY(entry->isChecked());
    entry->trigger();
    QVERIFY(!Settings::Open()->contains("Ports/COM3_RS485"));
    QCOMPARE(m_lib.rs485Asked.value(3), std::optional<Rs485Mode>());
    // The list was not cleared in between, so one message still means that unticking told nothing.
    QCOMPARE(m_messages.size(), 1);
}

void TstMainMenu::languageIsRememberedForTheNextStart()
{
    auto w = makeWindow();
    QVERIFY(w->menu()->chinese()->isChecked());
    w->menu()->english()->trigger();
    QCOMPARE(Settings::LanguageCode(*Settings::Open()), QString("en"));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("语言将在下次启动时生效。"));
    QVERIFY(!w->menu()->chinese()->isChecked());
    // Back to the language in use: remembered, nothing to tell.
    w->menu()->chinese()->trigger();
    QCOMPARE(Settings::LanguageCode(*Settings::Open()), QString("zh"));
    QCOMPARE(m_messages.size(), 1);
}

void TstMainMenu::monitorKeepsItsLastLines()
{
    auto w = makeWindow();
    auto *box = w->findChild<QPlainTextEdit *>("txtMonitor");
    // Each record takes two lines, so 3000 of them make 6000 and overrun the bound.
    for (int i = 1; i <= 3000; ++i)
        w->AppendMonitor(QString("发送: \r\n%1").arg(i));
    QCOMPARE(box->document()->blockCount(), Monitor::kMaxLines);
    // The oldest went first, the introduction with them: the box ends with the last record (and
    // the empty line after it) and starts 5000 lines before its end.
    QCOMPARE(box->document()->lastBlock().previous().text(), QString("3000"));
    // Of the 5000 lines kept, the last is empty, leaving 4999: records 502 to 3000 fill 4998, and
    // the one left over is the second line of record 501. The bound cuts by line, so a record can
    // lose its heading.
    QCOMPARE(box->document()->firstBlock().text(), QString("501"));
    QCOMPARE(box->document()->firstBlock().next().text(), QString("发送: "));
}

void TstMainMenu::monitorStampsRecordsWhenAsked()
{
    QPlainTextEdit box;
    // A fixed clock makes the stamp predictable; 9:05:07 and 42 ms also shows the zero padding,
    // 09:05:07.042.
    Monitor monitor(&box, [] { return QDateTime(QDate(2027, 1, 1), QTime(9, 5, 7, 42)); });
    monitor.append("发送: \r\n01 03 00 28 00 01 84 02");
    // Ticked between two records: the one already in the box stays without a stamp, and only the
    // later one gets it.
    monitor.timestampAction()->trigger();
    QVERIFY(monitor.timestamps());
    monitor.append("接收: \r\n01 03 02 00 FA 38 07");
    QCOMPARE(box.toPlainText(),
             QString("发送: \n01 03 00 28 00 01 84 02\n09:05:07.042 接收: \n01 03 02 00 FA 38 07\n"));
}

void TstMainMenu::monitorSavesItsTextWhole()
{
    QTemporaryDir dir;
    QPlainTextEdit box;
    Monitor monitor(&box);
    monitor.append("发送: \r\n01 03 00 28 00 01 84 02");
    const QString path = QDir(dir.path()).filePath("监视记录.txt");
    {
        // The target exists beforehand, so the save has to replace its content. The inner scope
        // closes this handle before save() opens the same path.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old text");
    }
    QString error;
    QVERIFY(monitor.save(path, &error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Read as raw bytes, without text translation, so this pins both the UTF-8 encoding and the
    // bare "\n" line ends on disk.
    QCOMPARE(QString::fromUtf8(f.readAll()), QString("发送: \n01 03 00 28 00 01 84 02\n"));
    QVERIFY(!monitor.save(QDir(dir.path()).filePath("no/such/folder/x.txt"), &error));
    QVERIFY(error.startsWith("无法写入文件 "));
    // Neither the successful nor the failed save may leave another file beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"监视记录.txt"});
}

QTEST_MAIN(TstMainMenu)
#include "tst_mainmenu.moc"
