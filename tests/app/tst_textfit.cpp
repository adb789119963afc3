#include "app/comm2.h"
#include "app/formbuilder.h"
#include "app/frmmain.h"
#include "app/mainmenu.h"
#include "app/msgbox.h"
#include "fakepcomm.h"
#include "lang/language.h"
#include "settings/settings.h"
#include "trend/trendwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStyle>
#include <QStyleOption>
#include <QTableWidget>
#include <QTest>

namespace {

// One text and the room its control leaves it, in pixels.
struct Fit
{
    QString control;
    QString text;
    int need;
    int room;
};

// Horizontal margin a QLineEdit keeps inside its contents (an editable list's too).
constexpr int LineEditMargin = 2;

int advance(const QWidget *w, const QString &text)
{
    return w->fontMetrics().horizontalAdvance(text);
}

int buttonRoom(QPushButton *b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
}

int lineEditRoom(QLineEdit *e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return r.width() - m.left() - m.right() - 2 * LineEditMargin;
}

// The list's text area: its edit field, less the arrow; an editable list's text box keeps its margins.
int listRoom(QComboBox *c)
{
    if (c->lineEdit()) return lineEditRoom(c->lineEdit());
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    opt.subControls = QStyle::SC_All;
    const QRect field =
        c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    return field.width() - 2; // the label is drawn one pixel in from each side
}

// The frame's caption ends where the style puts the end of its label, and must end inside the frame.
Fit frameFit(QGroupBox *g)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    opt.lineWidth = 1;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    return {g->objectName(), g->title(), label.left() + advance(g, g->title()), g->width() - 1};
}

// Every caption, label, frame caption, list entry and box text of a window.
QList<Fit> fits(QWidget *window)
{
    QList<Fit> all;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->objectName().isEmpty()) continue; // the parts Qt adds inside a control
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            all.append({b->objectName(), b->text(), advance(b, b->text()), buttonRoom(b)});
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            all.append({l->objectName(), l->text(), advance(l, l->text()), l->contentsRect().width()});
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            all.append(frameFit(g));
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            QStringList texts;
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
            if (c->isEditable()) texts << c->currentText(); // the start text, "请选择"
            for (const QString &t : texts)
                all.append({c->objectName(), t, advance(c, t), listRoom(c)});
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            all.append({e->objectName(), e->text(), advance(e, e->text()), lineEditRoom(e)});
        }
    }
    return all;
}

} // namespace

// Every text of the windows is drawn in full at its layout size with the fonts the tool
// installs in place of SimSun.
class TstTextFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyTextFitsItsBox_data();
    void everyTextFitsItsBox();

private:
    FakePComm m_lib;
    SystemTick m_tick;
};

void TstTextFit::initTestCase()
{
    InstallFontSubstitutes();
    SetMessageHook([](const ShownMessage &) {});
    Settings::Open()->clear();
    m_lib.present = {1, 100};
}

void TstTextFit::everyTextFitsItsBox_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("english");
    for (const bool english : {false, true}) {
        const char *lang = english ? "English" : "Chinese";
        QTest::addRow("main window, %s", lang) << "frmMain" << english;
        QTest::addRow("second port, %s", lang) << "COMM2" << english;
        QTest::addRow("trend, %s", lang) << "frmTrend" << english;
        QTest::addRow("bus statistics, %s", lang) << "busStats" << english;
    }
}

namespace {

QWidget *openWindow(frmMain &main, const QString &window)
{
    main.show();
    if (window == "COMM2") {
        QTest::mouseClick(main.findChild<QPushButton *>("Command33"), Qt::LeftButton);
        return main.comm2();
    }
    if (window == "frmTrend") {
        main.menu()->trend()->trigger();
        return main.trend();
    }
    if (window == "busStats") {
        main.menu()->busStats()->trigger();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && QByteArrayView(w->metaObject()->className()) == "BusStatsWindow") return w;
        return nullptr;
    }
    return &main;
}

// The size each named control draws its text at.
QHash<QString, int> textSizes(QWidget *window)
{
    QHash<QString, int> sizes;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (!w->objectName().isEmpty()) sizes.insert(w->objectName(), w->font().pixelSize());
    return sizes;
}

} // namespace

void TstTextFit::everyTextFitsItsBox()
{
    QFETCH(QString, window);
    QFETCH(bool, english);
    const auto back = qScopeGuard([] { Language::Install(Language::Lang::Chinese); });
    QHash<QString, int> chineseSizes;
    if (english) {
        frmMain chinese(m_lib, m_tick);
        QWidget *c = openWindow(chinese, window);
        QVERIFY(c);
        chineseSizes = textSizes(c);
        QVERIFY(Language::Install(Language::Lang::English));
    }
    frmMain main(m_lib, m_tick);
    QWidget *w = openWindow(main, window);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // In English no text of the window is Chinese, tooltips and the title included.
    if (english) {
        static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
        QStringList chinese;
        const auto check = [&](const QString &where, const QString &text) {
            if (text.contains(cjk)) chinese << QStringLiteral("%1 \"%2\"").arg(where, text);
        };
        check(w->objectName(), w->windowTitle());
        for (const Fit &f : fits(w))
            check(f.control, f.text);
        for (QWidget *c : w->findChildren<QWidget *>()) {
            const QString name = c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className())
                                                           : c->objectName();
            check(name, c->toolTip());
            if (auto *box = qobject_cast<QPlainTextEdit *>(c)) check(name, box->toPlainText());
            if (auto *button = qobject_cast<QAbstractButton *>(c)) check(name, button->text());
            if (auto *label = qobject_cast<QLabel *>(c)) check(name, label->text());
            if (auto *table = qobject_cast<QTableWidget *>(c))
                for (int i = 0; i < table->columnCount(); ++i)
                    if (table->horizontalHeaderItem(i)) check(name, table->horizontalHeaderItem(i)->text());
        }
        chinese.removeDuplicates();
        QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QStringLiteral("; "))));
        // English fits at the form's font: no control draws smaller than it does in Chinese.
        QStringList smaller;
        const QHash<QString, int> sizes = textSizes(w);
        for (auto it = sizes.begin(); it != sizes.end(); ++it)
            if (chineseSizes.contains(it.key()) && it.value() < chineseSizes.value(it.key()))
                smaller << QStringLiteral("%1 %2 px instead of %3 px")
                               .arg(it.key())
                               .arg(it.value())
                               .arg(chineseSizes.value(it.key()));
        QVERIFY2(smaller.isEmpty(), qPrintable(smaller.join(QStringLiteral("; "))));
    }
    QStringList cut;
    for (const Fit &f : fits(w)) {
        if (f.need > f.room)
            cut << QStringLiteral("%1 \"%2\": %3 px in %4 px").arg(f.control, f.text).arg(f.need).arg(f.room);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

QTEST_MAIN(TstTextFit)
#include "tst_textfit.moc"
