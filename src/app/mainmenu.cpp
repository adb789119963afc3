/*
 * Builds the main window's menu bar in one pass of the constructor and supplies the usage and
 * about texts. Commands are created through a small helper that names them, and their pointers are
 * kept in members for the accessors to hand out. No command is connected to an effect here; the
 * tools menu only forwards its aboutToShow, so that the owner can refresh ticks first. Captions
 * are translated while the bar is being built, so the language must be installed before
 * construction.
 */
#include "app/mainmenu.h"

#include "app/formbuilder.h"
#include "lang/language.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

namespace {

// The menu owns the returned action, so the pointer is valid as long as the menu lives. The name
// is read as Latin-1 and is what findChild looks for.
QAction *entry(QMenu *menu, const char *name, const QString &text)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

MainMenu::MainMenu(QWidget *window) : QMenuBar(window)
{
    setObjectName(QStringLiteral("mnuMain"));
    // In the window on every platform: the form below is measured from the bar's foot.
    setNativeMenuBar(false);
    setFont(FormBuilder::font(9));

    QMenu *file = addMenu(QCoreApplication::translate("App", "文件(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    m_backup = entry(file, "mnuBackup", QCoreApplication::translate("App", "备份模块配置…"));
    m_restore = entry(file, "mnuRestore", QCoreApplication::translate("App", "恢复模块配置…"));
    file->addSeparator();
    m_openLog = entry(file, "mnuOpenLog", tr("打开记录…"));
    file->addSeparator();
    m_saveMonitor = entry(file, "mnuSaveMonitor", QCoreApplication::translate("App", "保存监视记录…"));
    file->addSeparator();
    m_exit = entry(file, "mnuExit", QCoreApplication::translate("App", "退出"));

    QMenu *tools = addMenu(QCoreApplication::translate("App", "工具(&T)"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    m_trend = entry(tools, "mnuTrend", QCoreApplication::translate("App", "实时曲线…"));
    m_autoDetect = entry(tools, "mnuAutoDetect", QCoreApplication::translate("App", "自动查找"));
    m_comm2 = entry(tools, "mnuComm2", QCoreApplication::translate("App", "通迅口2"));
    tools->addSeparator();
    m_busStats = entry(tools, "mnuBusStats", QCoreApplication::translate("App", "通讯统计…"));
    m_trace = entry(tools, "mnuTrace", QCoreApplication::translate("App", "记录通讯…"));
    m_decode = entry(tools, "mnuDecode", QCoreApplication::translate("App", "显示解析"));
    // A checkable action flips its own tick when clicked, before triggered is emitted. A handler
    // whose work fails must therefore set the tick back itself.
    m_trace->setCheckable(true);
    m_decode->setCheckable(true);
    tools->addSeparator();
    m_rs485 = entry(tools, "mnuRs485", QCoreApplication::translate("App", "RS-485 收发控制"));
    m_rs485->setCheckable(true);
    // Signal to signal: listeners run while the menu is about to open, so ticks they change are
    // already right when it appears.
    connect(tools, &QMenu::aboutToShow, this, &MainMenu::toolsAboutToShow);

    QMenu *help = addMenu(QCoreApplication::translate("App", "帮助(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    m_help = entry(help, "mnuUsage", QCoreApplication::translate("App", "使用说明"));
    m_about = entry(help, "mnuAbout", QCoreApplication::translate("App", "关于"));

    // Each language named in itself, so that whoever cannot read the other finds their own.
    QMenu *language = help->addMenu(QCoreApplication::translate("App", "语言"));
    language->setObjectName(QStringLiteral("mnuLanguage"));
    // An action group is exclusive by default: ticking one language unticks the other, and
    // clicking the ticked one leaves it ticked.
    auto *choices = new QActionGroup(language);
    m_chinese = entry(language, "mnuLangZh", QCoreApplication::translate("App", "中文"));
    m_english = entry(language, "mnuLangEn", QStringLiteral("English"));
    // The tick set after this loop emits toggled but not triggered, so it does not count as a
    // choice by the user.
    for (QAction *a : {m_chinese, m_english}) {
        a->setCheckable(true);
        choices->addAction(a);
    }
    (Language::Current() == Language::Lang::English ? m_english : m_chinese)->setChecked(true);
}

QString MainMenu::HelpText()
{
    // Adjacent literals join into one string, which is the key of the translation. Changing a
    // single character here loses the match in the catalogue, and the Chinese text is shown until
    // the entry is updated.
    const QString steps = QCoreApplication::translate(
        "App",
        "1. 在\"通迅口\"中选择串口、波特率、停止位和校验，点击\"打开\"。\n"
        "2. 在\"站地址\"中输入模块的站地址（广播请用0）。\n"
        "3. 点击各功能的\"读取\"或\"设置\"按钮；收发的数据显示在下方的监视框中。\n"
        "4. 工具 > 实时曲线：按设定的间隔读取CH1~CH8，画出曲线并可记录为CSV文件。\n"
        "5. 文件 > 备份模块配置 / 恢复模块配置：把模块的设置和校准值存入文件，或从文件写回模块。\n"
        "6. 监视框右键菜单 > 显示时间：在每行前显示时间；文件 > 保存监视记录：把监视框的内容存入文件。");
    const QString more = QCoreApplication::translate(
        "App", "7. 实时曲线中勾选\"光标\"后单击曲线放置光标A、B，统计表列出两光标处的数值及其间的"
               "最小、最大、平均、标准差；\"添加标记…\"在曲线上加注释，通过本软件写入模块时自动加标记。\n"
               "8. 文件 > 打开记录：打开实时曲线或 kv7310ctl 记录的CSV文件（可一次选择分割的多个文件），"
               "查看曲线、光标和统计。\n"
               "9. 工具 > 通讯统计：按串口和站列出请求、应答、无应答、CRC错误、异常和应答时间；"
               "\"清零\"重新计数。\n"
               "10. 工具 > 记录通讯：把每一帧连同时间、帧前静默和解析存入所选文件夹，每天或文件达到 "
               "100 MB 时换新文件；工具 > 显示解析：在监视框中每帧下显示其含义。\n"
               "11. 工具 > 自动查找：查找模块所在的串口和波特率；工具 > 通迅口2：模块第二个通信口的设置；"
               "工具 > RS-485 收发控制：请串口驱动切换收发 (RTS)。\n"
               "12. 帮助 > 语言：选择中文或 English，下次启动时生效。");
    // Neither half has a line break at the seam, so one is put between items 6 and 7.
    return steps + u'\n' + more;
}

QString MainMenu::AboutText()
{
    // The version is filled in after translation, so a translated text has to keep the %1.
    return QCoreApplication::translate(
               "App", "KV7310 混合型模块 调试软件 V%1\n\n"
                      "本软件以 GNU 通用公共许可证第3版或更新版本（GPL-3.0-or-later）发布。\n"
                      "曲线绘制使用 QCustomPlot（GPL-3）。")
        .arg(QStringLiteral(KV_VERSION));
}
