/*
 * Runs kv7310ctl as a separate process under different locales and --lang values and checks the
 * language of its errors, help and tables. The first tests need no module, since they stop at a
 * refused command line or a help text. The last one starts the simulator and shows that language
 * affects what is printed but not what is stored in a backup. Each RunCtl call is given its own
 * arguments and environment, so a language chosen for one run does not reach the next.
 */
#include "ctlrun.h"
#include "simprocess.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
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
    void sniffHelpOffersNoGateway_data();
    void sniffHelpOffersNoGateway();
    void moduleInEitherLanguage();
};

void TstCtlLang::language_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    // Passed to the child process alone; rows with an empty list expect Chinese unless --lang says
    // otherwise.
    const QStringList english{"LANG=en_US.UTF-8"};
    QTest::newRow("bad --lang") << QStringList{"--lang", "fr", "read"} << QStringList{} << 2
                                << "kv7310ctl: 无法识别的语言 \"fr\"，应为 zh 或 en";
    // A language that isn't known can't decide how its own error is worded, so the locale does.
    // This row also covers the "=" form and an option placed after the command.
    QTest::newRow("bad --lang, English locale") << QStringList{"read", "--lang=fr"} << english << 2
                                                << "kv7310ctl: Unknown language \"fr\"; use zh or en";
    QTest::newRow("--lang without a value")
        << QStringList{"read", "--lang"} << english << 2 << "kv7310ctl: Option \"--lang\" needs a value";
    // The first --lang is good and the second lacks its value. The error about the second already
    // has to be in Chinese, although the locale is English.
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
    // A part of standard error is enough, so further lines around the message don't matter.
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
}

void TstCtlLang::helpInEnglish_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");
    const QStringList english{"LANG=en_US.UTF-8"};
    QTest::newRow("--lang en") << QStringList{"--lang", "en", "--help"} << QStringList{};
    QTest::newRow("English locale") << QStringList{"--help"} << english;
    // The names are written out by hand, so a new command's help is not covered until it is added
    // here.
    for (const char *command :
         {"ports", "read", "watch", "dump", "load", "set", "get", "restart", "scan", "sniff"})
        QTest::addRow("%s --help", command) << QStringList{command, "--help"} << english;
}

// Every help text is English, with no Chinese left in it.
void TstCtlLang::helpInEnglish()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    const CtlResult r = RunCtl(args, 60000, env);
    QCOMPARE(r.exitCode, 0);
    // The first range holds CJK punctuation, kana and ideographs, the second the full-width forms.
    // A stray "，" (U+FF0C) left in an English sentence is therefore found too.
    QVERIFY2(!r.out.contains(QRegularExpression(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"))),
             qPrintable(r.out));
    // Without this an empty output would pass the check above. Either heading will do, as the
    // general help and a command's help need not share one.
    QVERIFY2(r.out.contains(QStringLiteral("Usage: kv7310ctl")) ||
                 r.out.contains(QStringLiteral("Commands:")),
             qPrintable(r.out));
}

void TstCtlLang::sniffHelpOffersNoGateway_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("port");
    // The whole help line, padding included: the test puts a newline on both sides, so a change of
    // column width or wording has to be made here as well.
    QTest::newRow("Chinese")
        << "zh"
        << "--port COMn|路径        串口 (COMn 按调试软件的映射; --port COMn=路径 更改映射); 不能是网络地址";
    QTest::newRow("English")
        << "en"
        << "--port COMn|PATH        serial port (COMn as the window maps it; --port COMn=PATH "
           "changes the map); not a network address";
}

// sniff listens on a serial line only: its help offers no gateway, and a network address given
// anyway is refused by name.
void TstCtlLang::sniffHelpOffersNoGateway()
{
    QFETCH(QString, lang);
    QFETCH(QString, port);
    const CtlResult help = RunCtl({"sniff", "--help", "--lang", lang});
    QCOMPARE(help.exitCode, 0);
    // The second half looks through the entire help, so a gateway address in an example or a note
    // would fail as well.
    QVERIFY2(help.out.contains(QStringLiteral("\n  ") + port + u'\n') &&
                 !help.out.contains(QStringLiteral("tcp://")),
             qPrintable(help.out));
    // The port stands before the command, so it can be refused only once sniff is known. Exit code
    // 2 marks it as a wrong command line, not a failed connection.
    const CtlResult gateway = RunCtl({"--port", "tcp://127.0.0.1:1", "sniff", "--lang", lang});
    QCOMPARE(gateway.exitCode, 2);
    // The address is the part of the message that is the same in both languages, so one check
    // serves both rows.
    QVERIFY2(gateway.err.contains(QStringLiteral("tcp://127.0.0.1:1")), qPrintable(gateway.err));
    // Every other command that takes a port still offers the gateway.
    const CtlResult watch = RunCtl({"watch", "--help", "--lang", lang});
    QVERIFY2(watch.out.contains(QStringLiteral("rtu+tcp://")), qPrintable(watch.out));
}

// A read table and an error in English; a backup written under either language is the same
// document and loads under the other; a value typed as English shows it is taken.
void TstCtlLang::moduleInEitherLanguage()
{
    // Without the simulator there is no module to talk to, so the test is skipped and not failed.
    if (SimProcess::program().isEmpty()) QSKIP("kv7310sim is not built (KV7310SIM unset)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimProcess sim;
    QVERIFY2(sim.start({"--freeze"}), qPrintable(sim.error()));
    const QStringList port{"--port", sim.device()};
    const QStringList english{"LANG=en_US.UTF-8"};
    const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

    const CtlResult read = RunCtl(QStringList{"read"} + port, 60000, english);
    QCOMPARE(read.exitCode, 0);
    // The English label shows that a table was really printed; the pattern alone would also accept
    // no output.
    QVERIFY2(!read.out.contains(cjk) && read.out.contains("Live value CH1"), qPrintable(read.out));
    // No locale is passed here, so the English error comes from --lang alone.
    const CtlResult bad = RunCtl(QStringList{"--lang", "en", "get", "nosuch"} + port);
    QCOMPARE(bad.exitCode, 2);
    QVERIFY2(bad.err.contains("nosuch: unknown name"), qPrintable(bad.err));

    const QString en = dir.filePath("en.json"), zh = dir.filePath("zh.json");
    // The two backups differ just in the language they were made under: the first gets the English
    // locale, the second no extra environment.
    QCOMPARE(RunCtl(QStringList{"dump", en} + port, 60000, english).exitCode, 0);
    QCOMPARE(RunCtl(QStringList{"dump", zh} + port).exitCode, 0);
    QFile a(en), b(zh);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Compared byte for byte, so a translated value, key or note anywhere in the file would show.
    QCOMPARE(a.readAll(), b.readAll());
    // The module has not changed since the dump, so every value must be recognised and found
    // equal. Exit code 0 alone would not show that, as a dry run that found differences can end
    // with 0 too.
    const CtlResult enUnderZh = RunCtl(QStringList{"load", en, "--dry-run"} + port);
    QCOMPARE(enUnderZh.exitCode, 0);
    QVERIFY2(enUnderZh.out.contains("模块与文件一致"), qPrintable(enUnderZh.out + enUnderZh.err));
    const CtlResult zhUnderEn = RunCtl(QStringList{"load", zh, "--dry-run"} + port, 60000, english);
    QCOMPARE(zhUnderEn.exitCode, 0);
    QVERIFY2(zhUnderEn.out.contains("the module matches the file"),
             qPrintable(zhUnderEn.out + zhUnderEn.err));

    // What get prints in English is taken back as it stands.
    const CtlResult set =
        RunCtl(QStringList{"set", "sensor_type=RES(ohm)", "sensor_enable2=Off"} + port, 60000, english);
    QVERIFY2(set.exitCode == 0, qPrintable(set.out + set.err));
    const CtlResult got = RunCtl(QStringList{"get", "sensor_type", "sensor_enable2"} + port, 60000, english);
    // The whole output is compared: both values come back in the spelling they were typed in and
    // in the order asked for.
    QCOMPARE(got.out, QString("sensor_type=RES(ohm)\nsensor_enable2=Off\n"));
}

QTEST_GUILESS_MAIN(TstCtlLang)
#include "tst_ctllang.moc"
