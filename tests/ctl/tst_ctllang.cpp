#include "ctlrun.h"

#include <QRegularExpression>
#include <QTest>

// kv7310ctl speaks the locale's language, or the one --lang names.
class TstCtlLang : public QObject
{
    Q_OBJECT
private slots:
    void language_data();
    void language();
    void helpInEnglish_data();
    void helpInEnglish();
};

void TstCtlLang::language_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    const QStringList english{"LANG=en_US.UTF-8"};
    QTest::newRow("bad --lang") << QStringList{"--lang", "fr", "read"} << QStringList{} << 2
                                << "kv7310ctl: 无法识别的语言 \"fr\"，应为 zh 或 en";
    QTest::newRow("bad --lang, English locale") << QStringList{"read", "--lang=fr"} << english << 2
                                                << "kv7310ctl: Unknown language \"fr\"; use zh or en";
    QTest::newRow("--lang without a value")
        << QStringList{"read", "--lang"} << english << 2 << "kv7310ctl: Option \"--lang\" needs a value";
    QTest::newRow("--lang zh wins over the locale") << QStringList{"--lang", "zh", "read", "--lang"}
                                                    << english << 2 << "kv7310ctl: 选项 \"--lang\" 缺少参数";
}

void TstCtlLang::language()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    const CtlResult r = RunCtl(args, 60000, env);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
}

void TstCtlLang::helpInEnglish_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");
    const QStringList english{"LANG=en_US.UTF-8"};
    QTest::newRow("--lang en") << QStringList{"--lang", "en", "--help"} << QStringList{};
    QTest::newRow("English locale") << QStringList{"--help"} << english;
    for (const char *command : {"ports", "read", "watch", "dump", "load", "set", "get", "restart", "scan"})
        QTest::addRow("%s --help", command) << QStringList{command, "--help"} << english;
}

// Every help text is English, with no Chinese left in it.
void TstCtlLang::helpInEnglish()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    const CtlResult r = RunCtl(args, 60000, env);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(!r.out.contains(QRegularExpression(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"))),
             qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("Usage: kv7310ctl")) ||
                 r.out.contains(QStringLiteral("Commands:")),
             qPrintable(r.out));
}

QTEST_GUILESS_MAIN(TstCtlLang)
#include "tst_ctllang.moc"
