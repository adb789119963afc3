/*
 * Checks how the interface language is chosen and switched. FromLocale() is tested on locale
 * names, TakeOption() on argument lists from which it must remove what it understood, and
 * Install() on one message translated before and after a switch. The two table-driven tests need
 * no particular order, but install() changes the language of the whole process.
 */
#include "lang/language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>

using Language::Lang;

// Which language the programs speak, from the locale and from --lang.
class TstLanguage : public QObject
{
    Q_OBJECT
private slots:
    void fromLocale_data();
    void fromLocale();
    void takeOption_data();
    void takeOption();
    void install();
};

void TstLanguage::fromLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("english");
    QTest::newRow("zh_CN") << "zh_CN" << false;
    QTest::newRow("zh_TW") << "zh_TW" << false;
    // C and POSIX name no language and count as Chinese, the source language. A named language
    // other than Chinese, such as German, gets English.
    QTest::newRow("C") << "C" << false;
    QTest::newRow("POSIX") << "POSIX" << false;
    QTest::newRow("en_US") << "en_US" << true;
    QTest::newRow("de_DE") << "de_DE" << true;
    QTest::newRow("ja_JP") << "ja_JP" << true;
}

void TstLanguage::fromLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, english);
    QCOMPARE(Language::FromLocale(QLocale(locale)) == Lang::English, english);
}

void TstLanguage::takeOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("chosen"); // "" for none
    QTest::addColumn<bool>("error");
    QTest::newRow("none") << QStringList{"p", "read"} << QStringList{"p", "read"} << "" << false;
    QTest::newRow("separate") << QStringList{"p", "--lang", "en", "read"} << QStringList{"p", "read"} << "en"
                              << false;
    QTest::newRow("joined") << QStringList{"p", "read", "--lang=zh"} << QStringList{"p", "read"} << "zh"
                            << false;
    // Both forms are taken out of the list even though just the later one decides.
    QTest::newRow("last wins") << QStringList{"p", "--lang=zh", "--lang", "en"} << QStringList{"p"} << "en"
                               << false;
    // The unknown value is removed with its option, so "fr" is not left behind to pass for a
    // command.
    QTest::newRow("unknown") << QStringList{"p", "--lang", "fr", "x"} << QStringList{"p", "x"} << "" << true;
    QTest::newRow("missing value") << QStringList{"p", "--lang"} << QStringList{"p"} << "" << true;
    // The first argument is kept unread even if it looks like the option; parsing starts at the
    // second.
    QTest::newRow("program name kept")
        << QStringList{"--lang", "--lang=en"} << QStringList{"--lang"} << "en" << false;
}

void TstLanguage::takeOption()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, left);
    QFETCH(QString, chosen);
    QFETCH(bool, error);
    QString why;
    // TakeOption() edits `args` in place and fills `why` on an error, so both are examined after
    // the call.
    const auto lang = Language::TakeOption(args, why);
    QCOMPARE(args, left);
    QCOMPARE(lang ? Language::Code(*lang) : QString(), chosen);
    QCOMPARE(!why.isEmpty(), error);
}

// English comes from the translation built into the program; Chinese is the source itself.
void TstLanguage::install()
{
    // Doubles as the lookup key: it must match a message in the "Language" context exactly, or the
    // English lookup returns it unchanged.
    const char *source = "无法识别的语言 \"%1\"，应为 zh 或 en";
    QVERIFY(Language::Install(Lang::English));
    QCOMPARE(Language::Current(), Lang::English);
    const QString english = QCoreApplication::translate("Language", source);
    QVERIFY(!english.isEmpty());
    QVERIFY(english != QString::fromUtf8(source));
    // Going back to Chinese after English shows that the English translation is really withdrawn.
    QVERIFY(Language::Install(Lang::Chinese));
    QCOMPARE(Language::Current(), Lang::Chinese);
    QCOMPARE(QCoreApplication::translate("Language", source), QString::fromUtf8(source));
}

QTEST_GUILESS_MAIN(TstLanguage)
#include "tst_language.moc"
