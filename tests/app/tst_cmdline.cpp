/*
 * Checks how the tool reads its command line and turns the result into start options. The
 * table-driven tests pass word lists to ParseCommandLine and compare the action, the error text
 * and the values kept; some go on to MainOptionsFrom, which joins the parse result with a
 * QSettings store. One test instead starts the built program as a child process and looks at its
 * exit code and both output streams. Each _data slot fills the rows that the slot of the same name
 * runs on, so column names and types must match in both.
 */
#include "app/cmdline.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using Action = CommandLine::Action;
// Lets Action values travel through QVariant, which the test table's columns and QFETCH rely on;
// it has to stand at global scope, ahead of the first use of the type in a column.
Q_DECLARE_METATYPE(CommandLine::Action)

// What the tool makes of its command line, and what the program does with it before any window.
class TstCmdline : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void program_data();
    void program();
    void portMapOfSettingsAndCommandLine();
    void firstBaud_data();
    void firstBaud();
    void openLog_data();
    void openLog();
};

void TstCmdline::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("autoDetect");
    QTest::addColumn<QStringList>("portArgs");
    QTest::addColumn<QString>("error");
    // Puts the program name in front, as ParseCommandLine expects it in the first place, and lets
    // a row leave out what stays at its default: no autodetect, no port arguments, no error.
    auto row = [](const char *name, QStringList args, Action action, bool autoDetect = false,
                  QStringList portArgs = {}, const char *error = "") {
        args.prepend("kv7310tool");
        QTest::newRow(name) << args << action << autoDetect << portArgs << QString::fromUtf8(error);
    };
    row("nothing", {}, Action::Run);
    row("help", {"--help"}, Action::Help);
    row("-h", {"-h"}, Action::Help);
    row("help wins over a bad option after it", {"--help", "--bogus"}, Action::Help);
    row("version", {"--version"}, Action::Version);
    row("autodetect", {"--autodetect"}, Action::Run, true);
    // Accepted --port arguments are kept exactly as typed: the two-word form gives two list
    // entries, the joined form one, with its lower-case com2 and the blank in the path intact.
    row("port, two words", {"--port", "COM1=/dev/pts/3"}, Action::Run, false, {"--port", "COM1=/dev/pts/3"});
    row("port, joined", {"--port=com2=/tmp/a b"}, Action::Run, false, {"--port=com2=/tmp/a b"});
    // The option between the two mappings is left out of portArgs, and the mappings keep their
    // order.
    row("port repeated with autodetect", {"--port", "COM1=/a", "--autodetect", "--port", "COM9=/b"},
        Action::Run, true, {"--port", "COM1=/a", "--port", "COM9=/b"});
    // -platform uses up the next word, so offscreen is not a stray argument; --style=fusion
    // carries its value itself and -reverse has none.
    row("toolkit options pass", {"-platform", "offscreen", "--style=fusion", "-reverse"}, Action::Run);
    row("unknown option", {"--bogus"}, Action::Error, false, {}, "未知选项 \"--bogus\"");
    row("unknown short option", {"-x"}, Action::Error, false, {}, "未知选项 \"-x\"");
    row("toolkit switch takes no value", {"-reverse=1"}, Action::Error, false, {}, "未知选项 \"-reverse=1\"");
    row("stray argument", {"COM1"}, Action::Error, false, {}, "多余的参数 \"COM1\"");
    row("lone dash", {"-"}, Action::Error, false, {}, "多余的参数 \"-\"");
    row("port without value", {"--port"}, Action::Error, false, {}, "选项 \"--port\" 缺少参数");
    row("toolkit option without value", {"-platform"}, Action::Error, false, {},
        "选项 \"-platform\" 缺少参数");
    // Both numbers just outside 1 to 100 are refused. The message repeats the mapping as typed,
    // with a blank between two words and with '=' for the joined form, as the 101 row shows.
    row("port number 0", {"--port", "COM0=/dev/x"}, Action::Error, false, {},
        "无法识别的串口对应 \"--port COM0=/dev/x\"，应为 --port COMn=路径（n 为 1 到 100）");
    row("port number 101", {"--port=COM101=/dev/x"}, Action::Error, false, {},
        "无法识别的串口对应 \"--port=COM101=/dev/x\"，应为 --port COMn=路径（n 为 1 到 100）");
    row("port without path", {"--port", "COM3="}, Action::Error, false, {},
        "无法识别的串口对应 \"--port COM3=\"，应为 --port COMn=路径（n 为 1 到 100）");
    row("port given a device name", {"--port", "/dev/ttyUSB0"}, Action::Error, false, {},
        "无法识别的串口对应 \"--port /dev/ttyUSB0\"，应为 --port COMn=路径（n 为 1 到 100）");
}

void TstCmdline::parse()
{
    QFETCH(QStringList, args);
    QFETCH(Action, action);
    QFETCH(bool, autoDetect);
    QFETCH(QStringList, portArgs);
    QFETCH(QString, error);
    const CommandLine cl = ParseCommandLine(args);
    QCOMPARE(cl.action, action);
    QCOMPARE(cl.exitCode(), action == Action::Error ? 2 : 0);
    QCOMPARE(cl.error, error);
    if (action == Action::Run) {
        QCOMPARE(cl.autoDetect, autoDetect);
        QCOMPARE(cl.portArgs, portArgs);
    }
}

// The real program, without any display: what ends before a window must never need one.
void TstCmdline::program_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // out is the expected start of standard output and err a piece of standard error; an empty
    // text demands that the stream stay empty.
    QTest::newRow("help") << QStringList{"--help"} << 0 << "用法: kv7310tool [选项]"
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "kv7310tool " KV_VERSION "\n"
                             << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                    << "kv7310tool: 未知选项 \"--bogus\"\n用 kv7310tool --help 查看用法。\n";
    QTest::newRow("bad mapping") << QStringList{"--port", "COMX=/dev/x"} << 2 << ""
                                 << "无法识别的串口对应";
    // The language: --lang, else the locale's; a bad --lang is told in the locale's.
    QTest::newRow("bad language") << QStringList{"--lang", "fr"} << 2 << ""
                                  << "kv7310tool: 无法识别的语言 \"fr\"，应为 zh 或 en\n用 kv7310tool --help";
    QTest::newRow("bad language, English locale")
        << QStringList{"LANG=en_US.UTF-8", "--lang=fr"} << 2 << ""
        << "kv7310tool: Unknown language \"fr\"; use zh or en\nSee kv7310tool --help";
    QTest::newRow("--lang en") << QStringList{"--lang", "en", "--bogus"} << 2 << ""
                               << "See kv7310tool --help for the usage.";
    QTest::newRow("--lang zh, English locale")
        << QStringList{"LANG=en_US.UTF-8", "--lang", "zh", "--bogus"} << 2 << ""
        << "用 kv7310tool --help 查看用法。";
}

void TstCmdline::program()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these gone the child finds no display and inherits no platform choice, so a start that
    // needs a display shows up as a wrong exit.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Leading NAME=value arguments go to the environment, as a shell takes them.
    while (!args.isEmpty() && args.first().contains(u'=') && !args.first().startsWith(u'-')) {
        // For LANG=en_US.UTF-8 the name is the part before the first '=' and the value all that
        // follows it, further '=' signs included; --lang=fr starts with a dash and ends the loop,
        // so it reaches the program.
        const QString v = args.takeFirst();
        env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KV_TOOL_PATH), args);
    QVERIFY(p.waitForFinished(30000));
    const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(p.readAllStandardError());
    // Checked first, because the exit code means something only after a normal exit, not after a
    // crash.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    // Usage and version go to standard output, complaints to standard error, never both.
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
    QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.contains(err), qPrintable(stdErr));
    // The table compares just the start of the help text, so its further contents are sampled
    // here.
    if (args == QStringList{"--help"})
        for (const char *option : {"--port COMn=", "--autodetect", "--first-baud", "--version", "dialout"})
            QVERIFY2(stdOut.contains(QString::fromUtf8(option)), option);
}

// The settings' [Ports] entries stand unless the command line maps the same port.
void TstCmdline::portMapOfSettingsAndCommandLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared after dir, so it is destroyed first and writes its file while the directory still
    // exists; the user's own settings stay out of the test.
    QSettings settings(dir.filePath("kv7310tool.ini"), QSettings::IniFormat);
    settings.setValue("Ports/COM3", "/dev/from-settings3");
    settings.setValue("Ports/COM4", "/dev/from-settings4");
    const CommandLine cl =
        ParseCommandLine({"kv7310tool", "--port", "COM3=/dev/from-args3", "--port=COM5=/dev/from-args5"});
    QCOMPARE(cl.action, Action::Run);
    const MainOptions options = MainOptionsFrom(cl, settings);
    // COM3 is in both sources and the command line wins, COM4 comes from the settings alone, COM5
    // from the arguments alone.
    QCOMPARE(options.ports.devicePath(3), QString("/dev/from-args3"));
    QCOMPARE(options.ports.devicePath(4), QString("/dev/from-settings4"));
    QCOMPARE(options.ports.devicePath(5), QString("/dev/from-args5"));
    QCOMPARE(options.ports.devicePath(1), PortMap().devicePath(1)); // untouched: the default
    QVERIFY(!options.autoDetect);
}

// --first-baud names one of the port panel's rates; anything else is a usage error.
void TstCmdline::firstBaud_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("rate"); // 0: not given
    QTest::addColumn<QString>("error");
    // The error lists the accepted rates in full and in this order, so a change to them has to be
    // made here too.
    const QString rates = "300、600、1200、2400、4800、9600、19200、38400、43000、56000、57600、115200";
    QTest::newRow("not given") << QStringList{} << 0 << "";
    QTest::newRow("two words") << QStringList{"--first-baud", "9600"} << 9600 << "";
    QTest::newRow("joined") << QStringList{"--first-baud=115200"} << 115200 << "";
    QTest::newRow("with autodetect") << QStringList{"--autodetect", "--first-baud", "300"} << 300 << "";
    QTest::newRow("no such rate") << QStringList{"--first-baud", "9601"} << 0
                                  << "无法识别的波特率 \"9601\"，应为 " + rates + " 之一";
    QTest::newRow("not a number") << QStringList{"--first-baud=fast"} << 0
                                  << "无法识别的波特率 \"fast\"，应为 " + rates + " 之一";
    QTest::newRow("without value") << QStringList{"--first-baud"} << 0 << "选项 \"--first-baud\" 缺少参数";
}

void TstCmdline::firstBaud()
{
    QFETCH(QStringList, args);
    QFETCH(int, rate);
    QFETCH(QString, error);
    const CommandLine cl = ParseCommandLine(QStringList{"kv7310tool"} + args);
    QCOMPARE(cl.error, error);
    QCOMPARE(cl.action, error.isEmpty() ? Action::Run : Action::Error);
    if (!error.isEmpty()) return;
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "kv-test", "firstbaud");
    QCOMPARE(MainOptionsFrom(cl, settings).firstBaud, rate);
}

// --open-log takes the files that follow it, the days of a split log at once.
void TstCmdline::openLog_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("logs");
    QTest::addColumn<QString>("error");
    QTest::newRow("one") << QStringList{"--open-log", "a.csv"} << QStringList{"a.csv"} << "";
    QTest::newRow("two days, then an option")
        << QStringList{"--open-log", "a.csv", "b.csv", "--autodetect"} << QStringList{"a.csv", "b.csv"} << "";
    QTest::newRow("joined") << QStringList{"--open-log=a.csv"} << QStringList{"a.csv"} << "";
    // A following option is not taken for a file name, so --open-log is left with nothing and the
    // parse fails.
    QTest::newRow("without a file") << QStringList{"--open-log", "--autodetect"} << QStringList{}
                                    << "选项 \"--open-log\" 缺少参数";
    QTest::newRow("joined empty") << QStringList{"--open-log="} << QStringList{}
                                  << "选项 \"--open-log\" 缺少参数";
}

void TstCmdline::openLog()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const CommandLine cl = ParseCommandLine(QStringList{"kv7310tool"} + args);
    QCOMPARE(cl.error, error);
    if (!error.isEmpty()) return;
    // QTEST fetches the logs column itself; the list is compared here and again after
    // MainOptionsFrom, which must hand it on unchanged.
    QTEST(cl.openLogs, "logs");
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "kv-test", "openlog");
    QTEST(MainOptionsFrom(cl, settings).openLogs, "logs");
}

// Runs under a QCoreApplication, so parsing and merging have to work without a GUI application
// object.
QTEST_GUILESS_MAIN(TstCmdline)
#include "tst_cmdline.moc"
