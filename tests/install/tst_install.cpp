/*
 * Installs the build tree once into a temporary root and then inspects the result as a user's
 * system would. initTestCase() fills m_root, and the later tests reach into it through at().
 * files() walks a table of expected paths and picks a check by the row's kind, handing desktop
 * entries and manual pages to helpers. The two remaining tests look for gaps: an installed program
 * without a manual page, and a Chinese page that lags behind the English one. External tools are
 * started through run(); where an optional validator or man is absent, the test is skipped.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    // Stays -1 when the program did not start, ran out of time or crashed, so a comparison with 0
    // fails in those cases too.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end and collects both output streams as UTF-8. An empty `env` means the
// environment of this process is inherited, not that the child gets none.
Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env = {})
{
    QProcess p;
    if (!env.isEmpty()) p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    // The wait is limited to 60 seconds. On this early return the QProcess destructor kills a
    // child that is still running, and the output stays empty.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The value of `key` in a desktop entry's main group, as written.
QString desktopValue(const QString &text, const QString &key)
{
    // The '=' belongs to the match, so asking for "Name" does not find "Name[zh_CN]=". The first
    // hit wins, which is the main group's as long as that group comes first in the file.
    for (const QString &line : text.split(u'\n'))
        if (line.startsWith(key + u'=')) return line.mid(key.size() + 1);
    // A missing key and a key with an empty value look the same to the caller.
    return {};
}

} // namespace

// `cmake --install` into a scratch root: every file lands where a desktop, the manual and Debian
// look for it, and each passes the check its kind has.
class TstInstall : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void files_data();
    void files();
    void everyProgramHasAManualPage();
    void chinesePagesAreLevelWithTheEnglishOnes_data();
    void chinesePagesAreLevelWithTheEnglishOnes();

private:
    QString at(const QString &path) const { return m_root.filePath(path); }
    void checkDesktopEntry(const QString &file);
    void checkManualPage(const QString &file, const QString &program);
    // A manual page as man shows it, lines wide enough to hold a paragraph, no word hyphenated.
    QString rendered(const QString &file);
    // Deleted with everything installed in it when the test object goes.
    QTemporaryDir m_root;
};

// Qt Test calls this before the other slots and skips them if it fails, so none of them has to
// cope with a half-filled root.
void TstInstall::initTestCase()
{
    QVERIFY(m_root.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DESTDIR is put in front of the prefix, so files meant for /usr land in usr/ below the
    // scratch root while the install still believes in /usr.
    env.insert("DESTDIR", m_root.path());
    const Run r = run(KV_CMAKE, {"--install", KV_BUILD_DIR, "--prefix", "/usr"}, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
}

void TstInstall::files_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size"); // icons: pixels a side
    // kv7310ctl and the simulated module each go into a package of their own.
    QStringList programs{"kv7310tool"};
    QStringList packages{"kv7310tool"};
#ifdef KV_HAVE_SIM
    // Without KV_HAVE_SIM these programs have no rows at all, so their absence is not reported as
    // a skip.
    programs << "kv7310ctl"
             << "kv7310sim";
    packages << "kv7310ctl"
             << "kv7310sim";
#endif
    for (const QString &p : programs) {
        QTest::newRow(qPrintable(p)) << "usr/bin/" + p << "program" << 0;
        QTest::newRow(qPrintable(p + ".1")) << "usr/share/man/man1/" + p + ".1.gz"
                                            << "man" << 0;
    }
    for (const QString &p : packages) {
        QTest::newRow(qPrintable(p + " copyright")) << "usr/share/doc/" + p + "/copyright"
                                                    << "copyright" << 0;
        QTest::newRow(qPrintable(p + " changelog")) << "usr/share/doc/" + p + "/changelog.gz"
                                                    << "changelog" << 0;
    }
    QTest::newRow("desktop entry") << "usr/share/applications/" KV_APP_ID ".desktop"
                                   << "desktop" << 0;
    QTest::newRow("metainfo") << "usr/share/metainfo/" KV_APP_ID ".metainfo.xml"
                              << "metainfo" << 0;
    // arg() replaces both %1 marks at once: 48 gives "48x48". The number also travels as `size`,
    // against which the image is measured.
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString("icon %1").arg(n)))
            << QString("usr/share/icons/hicolor/%1x%1/apps/kv7310tool.png").arg(n) << "icon" << n;
}

void TstInstall::files()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QFETCH(int, size);
    const QString file = at(path);
    QVERIFY2(QFileInfo::exists(file), qPrintable(path));

    if (kind == "program") {
        QVERIFY(QFileInfo(file).isExecutable());
        const Run r = run(file, {"--help"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QFileInfo(file).fileName()));
        const Run v = run(file, {"--version"});
        QCOMPARE(v.exitCode, 0);
        // The whole output is compared, so an extra line or a version other than the build's
        // fails.
        QCOMPARE(v.out, QFileInfo(file).fileName() + " " KV_VERSION "\n");
    } else if (kind == "man") {
        // For "kv7310tool.1.gz" completeBaseName() gives "kv7310tool.1", and the part before the
        // first dot is the program's name.
        checkManualPage(file, QFileInfo(file).completeBaseName().section(u'.', 0, 0));
    } else if (kind == "desktop") {
        checkDesktopEntry(file);
    } else if (kind == "metainfo") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll())
                    .contains("<launchable type=\"desktop-id\">" KV_APP_ID ".desktop</launchable>"));
        // The validator comes last: without it the row is reported as skipped, but the launchable
        // link above has been checked by then.
        const QString validator = QStandardPaths::findExecutable("appstreamcli");
        if (validator.isEmpty()) QSKIP("appstreamcli is not installed");
        const Run r = run(validator, {"validate", "--no-net", file});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    } else if (kind == "icon") {
        const QImage icon(file);
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
    } else if (kind == "changelog") {
        // The version in it comes from the same place as the program's.
        const Run r = run("gzip", {"-dc", file});
        QCOMPARE(r.exitCode, 0);
        // The folder holding the changelog is named after the package, so the first line must
        // read, for example, "kv7310tool (" followed by the version.
        QVERIFY2(r.out.startsWith(QFileInfo(file).dir().dirName() + " (" KV_VERSION ") "), qPrintable(r.out));
    } else if (kind == "copyright") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readLine().startsWith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
    } else {
        // Catches a kind misspelt in the table, which would otherwise pass after nothing but the
        // existence check.
        QFAIL("unknown kind");
    }
}

// A failed check or a skip in here returns from this helper alone, so files() must not do further
// work after the call.
void TstInstall::checkDesktopEntry(const QString &file)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QCOMPARE(desktopValue(text, "Name[zh_CN]"), QString("KV7310 调试软件"));
    QVERIFY(!desktopValue(text, "Name").isEmpty());
    // Splitting at ';' compares whole categories; a longer name that merely contains the word does
    // not count.
    QVERIFY(desktopValue(text, "Categories").split(u';').contains("Electronics"));
    // The menu starts what Exec names from the installed programs, and shows Icon from the theme.
    const QString program = desktopValue(text, "Exec").section(u' ', 0, 0);
    // The first word of Exec is the program; arguments after the first space are dropped.
    QVERIFY2(QFileInfo(at("usr/bin/" + program)).isExecutable(), qPrintable(program));
    const QString icon = desktopValue(text, "Icon");
    QVERIFY2(QFileInfo::exists(at("usr/share/icons/hicolor/48x48/apps/" + icon + ".png")), qPrintable(icon));

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed");
    const Run r = run(validator, {file});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out + r.err, QString()); // it prints hints even when it passes
}

// Renders the page with man and checks the text that comes out, so broken markup shows as well as
// missing sections.
void TstInstall::checkManualPage(const QString &file, const QString &program)
{
    const QString man = QStandardPaths::findExecutable("man");
    if (man.isEmpty()) QSKIP("man is not installed");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Width and locale are fixed so that the layout compared below does not depend on the terminal
    // or language of whoever runs the test.
    env.insert("MANWIDTH", "80");
    env.insert("LC_ALL", "C.UTF-8");
    const Run r = run(man, {"--warnings", "-E", "UTF-8", "-l", file}, env);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString()); // groff's warnings: a macro or an escape it did not understand
    QVERIFY2(r.out.contains("NAME\n       " + program + " - "), qPrintable(r.out.left(300)));
    // The newline on either side demands a heading alone on its line at the left margin; the word
    // inside a paragraph is not enough.
    for (const char *section : {"SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "SEE ALSO"})
        QVERIFY2(r.out.contains(QString("\n") + section + "\n"), section);
}

// Starts from what was really installed, so a program that nobody added to the table in
// files_data() is noticed here.
void TstInstall::everyProgramHasAManualPage()
{
    QDirIterator programs(at("usr/bin"), QDir::Files);
    // Without this count an empty usr/bin would pass, as the loop would have nothing to object to.
    int seen = 0;
    while (programs.hasNext()) {
        const QString name = QFileInfo(programs.next()).fileName();
        // A program installed without kv_install_program() has neither page nor package.
        QVERIFY2(QFileInfo::exists(at("usr/share/man/man1/" + name + ".1.gz")),
                 qPrintable(name + " has no manual page: install it with kv_install_program(" + name +
                            " COMPONENT tool) and write packaging/man/" + name + ".1"));
        ++seen;
    }
    QVERIFY(seen > 0);
}

QString TstInstall::rendered(const QString &file)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MANWIDTH", "250");
    env.insert("LC_ALL", "C.UTF-8");
    const Run r = run("man", {"-E", "UTF-8", "-l", file}, env);
    // An empty text stands for failure; the caller has to test for it.
    if (r.exitCode != 0) return {};
    // Where a word was still broken, the hyphen goes together with the line break and the next
    // line's indent, so the two halves join up again.
    return QString(r.out).remove(QRegularExpression(QStringLiteral("\u2010\n\\s*")));
}

void TstInstall::chinesePagesAreLevelWithTheEnglishOnes_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("kv7310tool") << "kv7310tool";
#ifdef KV_HAVE_SIM
    QTest::newRow("kv7310ctl") << "kv7310ctl";
    QTest::newRow("kv7310sim") << "kv7310sim";
#endif
}

void TstInstall::chinesePagesAreLevelWithTheEnglishOnes()
{
    QFETCH(QString, program);
    if (QStandardPaths::findExecutable("man").isEmpty()) QSKIP("man is not installed");
    const QString zh = at("usr/share/man/zh_CN/man1/" + program + ".1.gz");
    QVERIFY2(QFileInfo::exists(zh), qPrintable("write packaging/man/zh_CN/" + program + ".1"));
    const QString english = rendered(at("usr/share/man/man1/" + program + ".1.gz"));
    const QString chinese = rendered(zh);
    // Two failed renderings would have no headings each and compare as equal, so emptiness is
    // ruled out first.
    QVERIFY(!english.isEmpty() && !chinese.isEmpty());
    // The same sections, and every option the English page explains.
    const auto headings = [](const QString &text) {
        // Counts the lines that begin at the left margin, as section headings do and indented text
        // does not. Numbers are compared and not wording, since the headings are translated.
        return int(
            text.count(QRegularExpression(QStringLiteral("^\\S"), QRegularExpression::MultilineOption)));
    };
    QCOMPARE(headings(chinese), headings(english));
    static const QRegularExpression option(QStringLiteral("--[a-z0-9][a-z0-9-]*"));
    for (auto it = option.globalMatch(english); it.hasNext();) {
        const QString name = it.next().captured();
        if (name == "--option") continue; // "--option=value": any option, in the page's language
        // The lookahead demands that the name ends there: "--lang" is not satisfied by a page that
        // mentions just "--language".
        QVERIFY2(chinese.contains(QRegularExpression(QRegularExpression::escape(name) + "(?![a-z0-9-])")),
                 qPrintable(name + " is missing from packaging/man/zh_CN/" + program + ".1"));
    }
}

QTEST_GUILESS_MAIN(TstInstall)
#include "tst_install.moc"
