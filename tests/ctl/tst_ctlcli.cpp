/*
 * Calls kv7310ctl's parser, help, runner and file functions directly and compares their results
 * with the same command and option tables the program uses. A command takes an option when its
 * options mask shares a bit with the option row's group, and parsing, error texts and help are all
 * held to that rule. The file tests then feed ReadInputFile and WriteOutputFile things other than
 * plain files. They work in temporary directories of their own, so no test depends on what another
 * left behind.
 */
#include "cli.h"
#include "document/csvlog.h"
#include "document/document.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// kv7310ctl's command table, options and files, in-process.
class TstCtlCli : public QObject
{
    Q_OBJECT
private slots:
    // QtTest pairs a test with the slot of the same name ending in _data and runs it once for each
    // row added there, so the two names have to change together.
    void everyOptionOnlyWhereTaken();
    void refusedOptionsNeverRunTheCommand_data();
    void refusedOptionsNeverRunTheCommand();
    void helpListsTheOptionsTaken();
    void hostileInputFiles_data();
    void hostileInputFiles();
    void outputReplacesARegularFileWhole();
    void outputToASpecialFileInPlace();
};

namespace {

// Builds the shortest command line for one pair: the command, the option, and a value if the
// option needs one. Operands such as a file name are left out, because the caller judges the
// options alone.
QStringList argsFor(const Command &c, const OptionRow &o)
{
    QStringList args{QString::fromLatin1(c.name), QString::fromLatin1(o.name)};
    if (!o.value) return args;
    // A value each option takes.
    static const QMap<QString, QString> values = {
        {"--port", "COM1"}, {"--baud", "19200"},      {"--parity", "even"}, {"--stop", "2"},
        {"--station", "5"}, {"--timeout", "300"},     {"--csv", "log.csv"}, {"--interval", "0.5"},
        {"--count", "3"},   {"--ports", "COM1-COM2"}, {"--rates", "9600"},  {"--stations", "1-3"},
    };
    // An option not in the table gets "x". A new option whose value is checked more strictly needs
    // a row above, or everyOptionOnlyWhereTaken fails for the commands that take it.
    return args << values.value(QString::fromLatin1(o.name), QStringLiteral("x"));
}

// Looks through all rows of that name, since one name can stand in two rows with different groups.
// A command takes the name if it shares a bit with at least one of them.
bool takes(const Command &c, const char *name)
{
    // The views compare the characters; comparing the two pointers would tell equal names apart
    // when they are stored separately.
    for (const OptionRow &o : OptionTable())
        if (QByteArrayView(o.name) == QByteArrayView(name) && (c.options & o.group)) return true;
    return false;
}

} // namespace

void TstCtlCli::everyOptionOnlyWhereTaken()
{
    for (const Command &c : CommandTable())
        for (const OptionRow &o : OptionTable()) {
            // --csv is two options of one name: the flag for read, the file for watch; --port is
            // two, the serial line alone for sniff.
            if ((QByteArrayView(o.name) == "--csv" || QByteArrayView(o.name) == "--port") &&
                takes(c, o.name) && !(c.options & o.group))
                continue;
            // Fresh for each pair, so that an option parsed for one command can't influence the
            // next.
            Options opt;
            QString error;
            const bool ok = ParseArguments(argsFor(c, o), opt, error);
            // Checked both ways: an option in the command's mask has to parse, and one outside it
            // has to fail.
            QVERIFY2(ok == bool(c.options & o.group),
                     qPrintable(QStringLiteral("%1 %2: %3").arg(c.name, o.name, error)));
            if (!ok) QCOMPARE(error, QStringLiteral("%1 不接受选项 %2").arg(c.name, o.name));
        }
}

// An option the command does not take stops kv7310ctl before the command runs: with a port
// that does not exist, a command that ran would fail with 1.
void TstCtlCli::refusedOptionsNeverRunTheCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QStringList port{"--port", "/dev/nonexistent-kv"};
    QTest::newRow("set --dry-run") << QStringList{"set", "offset1=0.5", "--dry-run"} + port << 2
                                   << "set 不接受选项 --dry-run";
    // The option comes before the command here, yet the message has to name the command, so the
    // refusal can't be decided until the whole line has been seen.
    QTest::newRow("before the command")
        << QStringList{"--dry-run", "set", "offset1=0.5"} + port << 2 << "set 不接受选项 --dry-run";
    QTest::newRow("dump --json") << QStringList{"dump", "--json"} + port << 2 << "dump 不接受选项 --json";
    QTest::newRow("get --include-comm")
        << QStringList{"get", "id", "--include-comm"} + port << 2 << "get 不接受选项 --include-comm";
    // load does take --dry-run, so it is the value after "=" that is refused here.
    QTest::newRow("flag with a value")
        << QStringList{"load", "f.json", "--dry-run=yes"} + port << 2 << "--dry-run 不带参数";
    // The port is left off to keep --baud the last word; anything after it could be taken as its
    // value.
    QTest::newRow("value missing") << QStringList{"read", "--baud"} << 2 << "--baud 缺少参数";
    QTest::newRow("unknown option") << QStringList{"read", "--fast"} + port << 2 << "未知的选项 --fast";
    QTest::newRow("no command") << QStringList{} << 2 << "缺少子命令";
    // The counterpart to the rows above: the option is taken, so the command runs, tries the port
    // and ends with 1 instead of 2.
    QTest::newRow("taken option runs it")
        << QStringList{"get", "id", "--timeout", "100"} + port << 1 << "无法打开串口";
}

void TstCtlCli::refusedOptionsNeverRunTheCommand()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    Options opt;
    QString error;
    // Run returns just an exit code, so the wording is checked by a separate call to the parser.
    // The row expecting 1 is left out because its arguments parse, and the empty line is judged by
    // its exit code alone.
    if (exitCode == 2 && !args.isEmpty()) {
        QVERIFY(!ParseArguments(args, opt, error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }
    // Run gets its own Options, not the one the failed parse above may have partly filled.
    Options run;
    QCOMPARE(Run(args, run), exitCode);
}

void TstCtlCli::helpListsTheOptionsTaken()
{
    for (const Command &c : CommandTable()) {
        const QString help = HelpText(QString::fromLatin1(c.name));
        QVERIFY(help.startsWith(QStringLiteral("用法: kv7310ctl %1").arg(c.name)));
        for (const OptionRow &o : OptionTable()) {
            // A value that may follow only after "=" is written against the name: --rs485[=...].
            const QString value = !o.value            ? QString()
                                  : o.value[0] == '[' ? QString::fromUtf8(o.value)
                                                      : QStringLiteral(" ") + o.value;
            // The newline and two blanks tie the match to the start of an option's line, so a
            // mention of the option within other text doesn't count.
            const QString line = QStringLiteral("\n  %1%2").arg(o.name, value);
            // A flag's help follows after at least two blanks.
            QCOMPARE(help.contains(line + (o.value ? " " : "  ")), bool(c.options & o.group));
        }
    }
    QVERIFY(VersionText().startsWith("kv7310ctl "));
}

void TstCtlCli::hostileInputFiles_data()
{
    // The kind is both the file's name and the recipe for making it, except that one starting with
    // "/" is used as the path itself. An empty message means the read must succeed.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // A plain blocking open of a FIFO waits for a writer, so a reader that didn't check the file
    // type first would hang here.
    QTest::newRow("FIFO without a writer") << "fifo"
                                           << "不是普通文件";
    // This device never reaches an end, so reading until the end of the file would not finish.
    QTest::newRow("endless device") << "/dev/zero"
                                    << "不是普通文件";
    QTest::newRow("directory") << "dir"
                               << "不是普通文件";
    QTest::newRow("over 1 MB") << "big"
                               << "超过 1024 KB";
    QTest::newRow("missing") << "missing"
                             << "无法读取文件";
    // Together with "over 1 MB" this pins the limit as inclusive: MaxFileBytes is accepted, one
    // byte more is refused.
    QTest::newRow("exactly 1 MB") << "full"
                                  << "";
}

void TstCtlCli::hostileInputFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString path = dir.filePath(kind);
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "dir") {
        QVERIFY(QDir(dir.path()).mkdir(kind));
    } else if (kind == "big" || kind == "full") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // resize() extends the empty file to the wanted length, so no content has to be written.
        QVERIFY(f.resize(Document::MaxFileBytes + (kind == "big" ? 1 : 0)));
    } else if (kind.startsWith('/')) {
        path = kind;
    }
    QByteArray content;
    QString error;
    const bool ok = ReadInputFile(path, Document::MaxFileBytes, content, error);
    QCOMPARE(ok, message.isEmpty());
    // With an empty message this check holds for any text, so the success row rests on ok and on
    // the size below.
    QVERIFY2(error.contains(message), qPrintable(error));
    if (ok) QCOMPARE(content.size(), Document::MaxFileBytes);
}

void TstCtlCli::outputReplacesARegularFileWhole()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("backup.json");
    QString error;
    QVERIFY(WriteOutputFile(file, "first\n", error));
    // A mode set by hand, so that finding it again at the end shows it was carried over and not
    // given afresh.
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    // Root replacing another user's backup leaves it theirs.
    const bool root = ::geteuid() == 0;
    // Giving a file to another user takes root, so ownership is tested just when the test runs as
    // root.
    if (root) QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    QVERIFY(QFile::link(file, dir.filePath("latest.json")));
    // Written through the link: the new content has to arrive in backup.json, which is read back
    // below.
    QVERIFY2(WriteOutputFile(dir.filePath("latest.json"), "second\n", error), qPrintable(error));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("second\n"));
    QVERIFY(QFileInfo(dir.filePath("latest.json")).isSymLink()); // the link stays a link
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type bits, which st_mode holds along with the permissions.
    QCOMPARE(st.st_mode & 0777, 0640u);
    if (root) QCOMPARE(st.st_uid, uid_t(65534));
    // No temporary file left behind, and a folder is never a target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"backup.json", "latest.json"}));
    QVERIFY(!WriteOutputFile(dir.path(), "x", error));
    QVERIFY2(error.contains("是目录"), qPrintable(error));
    // A missing parent folder is an error; it is not created on the way.
    QVERIFY(!WriteOutputFile(dir.filePath("no/such/dir/x.json"), "x", error));
    QVERIFY(error.contains("无法写入文件"));
}

void TstCtlCli::outputToASpecialFileInPlace()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString error;
    // Nobody reads: refused at once instead of waiting, and the FIFO stays.
    QVERIFY(!WriteOutputFile(fifo, "doc\n", error));
    QVERIFY2(error.contains("管道没有读取方"), qPrintable(error));
    // O_NONBLOCK lets the reading end open without a writer. A blocking open would wait forever,
    // as the writer is this same thread, a line further on.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    // The four bytes fit in the pipe's buffer, so the write can finish before anything is read.
    QVERIFY2(WriteOutputFile(fifo, "doc\n", error), qPrintable(error));
    // Zeroed and larger than the document, so the text is terminated when it is turned into a
    // QByteArray below.
    char buf[16] = {};
    QCOMPARE(::read(reader, buf, sizeof buf), 4);
    QCOMPARE(QByteArray(buf), QByteArray("doc\n"));
    ::close(reader);
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    // A character device is written, not replaced.
    QVERIFY(WriteOutputFile("/dev/null", "doc\n", error));
    QCOMPARE(::stat("/dev/null", &st), 0);
    QVERIFY(S_ISCHR(st.st_mode));
}

// The guiless main needs no display. As the class with Q_OBJECT is defined in this .cpp, its moc
// output has to be included after it.
QTEST_GUILESS_MAIN(TstCtlCli)
#include "tst_ctlcli.moc"
