#include "app/comm2.h"
#include "app/formbuilder.h"
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "fakepcomm.h"
#include "settings/settings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOption>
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
    QTest::newRow("main window") << "frmMain";
    QTest::newRow("second port") << "COMM2";
}

void TstTextFit::everyTextFitsItsBox()
{
    QFETCH(QString, window);
    frmMain main(m_lib, m_tick);
    main.show();
    QWidget *w = &main;
    if (window == "COMM2") {
        QTest::mouseClick(main.findChild<QPushButton *>("Command33"), Qt::LeftButton);
        w = main.comm2();
        QVERIFY(w);
    }
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QStringList cut;
    for (const Fit &f : fits(w)) {
        if (f.need > f.room)
            cut << QStringLiteral("%1 \"%2\": %3 px in %4 px").arg(f.control, f.text).arg(f.need).arg(f.room);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

QTEST_MAIN(TstTextFit)
#include "tst_textfit.moc"
