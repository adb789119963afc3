/*
 * Checks the texts that Qt itself supplies, such as a message box's button and a line edit's
 * context menu, after InstallQtTranslation has run. The installation is done once in initTestCase,
 * before any of these widgets is created, and the cases depend on it.
 */
#include "app/msgbox.h"
#include "app/qttexts.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

// Qt's own texts in the tool's boxes are Chinese once start-up has installed Qt's translation.
class TstQtTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void messageBox_data();
    void messageBox();
    void textBoxMenu();
};

void TstQtTexts::initTestCase()
{
    QVERIFY(InstallQtTranslation());
}

void TstQtTexts::messageBox_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("shown");
    QTest::newRow("refusal") << int(MsgIcon::NoIcon) << int(QMessageBox::NoIcon);
    QTest::newRow("port closed") << int(MsgIcon::Information) << int(QMessageBox::Information);
}

// The real modal box of ShowMessage, read and closed from inside its own event loop.
void TstQtTexts::messageBox()
{
    QFETCH(int, icon);
    QFETCH(int, shown);
    QStringList buttons;
    // No QMessageBox icon is -1, so a box that was never found cannot pass for NoIcon, which is 0.
    int boxIcon = -1;
    // Queued before ShowMessage because that call blocks until the box closes: the timer fires
    // inside the box's own event loop, and accept() lets the call return.
    QTimer::singleShot(0, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible()) continue;
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            boxIcon = box->icon();
            box->accept();
        }
    });
    ShowMessage(nullptr, QStringLiteral("请先选择通道"), MsgIcon(icon));
    QCOMPARE(buttons, QStringList{QStringLiteral("确定")});
    QCOMPARE(boxIcon, shown);
}

void TstQtTexts::textBoxMenu()
{
    QLineEdit box;
    box.setText(QStringLiteral("25.3"));
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    // An action's text can carry its shortcut after a tab; only the part before the tab is
    // compared.
    for (const QAction *a : menu->actions())
        if (!a->isSeparator()) texts << a->text().section(u'\t', 0, 0);
    QCOMPARE(texts,
             (QStringList{"撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除", "全选"}));
}

QTEST_MAIN(TstQtTexts)
#include "tst_qttexts.moc"
