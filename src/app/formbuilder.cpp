#include "app/formbuilder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The tables' texts are marked with QT_TRANSLATE_NOOP("Form", ...), the entries of the map's code
// lists with "Code": shown in the language in use.
QString formText(const char *source, const char *context = "Form")
{
    return source && *source ? QCoreApplication::translate(context, source) : QString();
}

// The smallest size a text is drawn at to fit its box (8.25 points); below it Chinese is hard to read.
constexpr int kMinFitPixels = 11;
// What a text box keeps free on each side of its text (QLineEdit's own margin).
constexpr int kLineEditMargin = 2;
// A caption that touches its button's edges looks cut even when it is not.
constexpr int kButtonPadding = 2;

int lineEditRoom(const QLineEdit *edit)
{
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit).width() -
           2 * kLineEditMargin;
}

// The texts a control shows and the width it leaves them; a frame's caption starts where the style
// puts it.
int roomFor(const QWidget *w, QStringList &texts)
{
    if (auto *button = qobject_cast<const QPushButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        texts << button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width() -
               2 * kButtonPadding;
    }
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        texts << label->text();
        return label->contentsRect().width();
    }
    if (auto *box = qobject_cast<const QGroupBox *>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        opt.lineWidth = 1;
        texts << box->title();
        const QRect label =
            box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        return box->width() - 1 - label.left();
    }
    if (auto *combo = qobject_cast<const QComboBox *>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        if (combo->isEditable()) texts << combo->currentText();
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.subControls = QStyle::SC_All;
        const int field = combo->style()
                              ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo)
                              .width();
        // An editable list's text box has no frame but keeps its margins; a plain list draws its
        // text one pixel in from each side.
        return combo->isEditable() ? field - 2 * kLineEditMargin : field - 2;
    }
    if (auto *edit = qobject_cast<const QLineEdit *>(w)) {
        texts << edit->text();
        return lineEditRoom(edit);
    }
    return -1;
}

} // namespace

void FitTexts(QWidget *w)
{
    QStringList texts;
    const int room = roomFor(w, texts);
    if (room < 0) return;
    QFont f = w->font();
    const auto widest = [&texts](const QFont &font) {
        const QFontMetrics fm(font);
        int need = 0;
        for (const QString &t : texts)
            need = std::max(need, fm.horizontalAdvance(t));
        return need;
    };
    if (f.pixelSize() <= kMinFitPixels || widest(f) <= room) return;
    while (f.pixelSize() > kMinFitPixels && widest(f) > room)
        f.setPixelSize(f.pixelSize() - 1);
    w->setFont(f);
}

FormBuilder::FormBuilder(QWidget *form, double windowFontPt) : m_form(form), m_windowFontPt(windowFontPt)
{
    m_form->setFont(font(windowFontPt));
}

int FormBuilder::px(int twips)
{
    return static_cast<int>(std::lround(twips / 15.0));
}

QRect FormBuilder::rect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

QFont FormBuilder::font(double pt, bool bold)
{
    QFont f(QString::fromLatin1(kFormFamily));
    f.setPixelSize(static_cast<int>(std::lround(pt * 96.0 / 72.0)));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void FormBuilder::build(std::span<const ControlRow> rows)
{
    for (const ControlRow &row : rows) {
        // A name twice, or a frame that is not there yet, is a fault of the tables: stop at once.
        if (m_widgets.contains(QString::fromLatin1(row.name)))
            throw std::logic_error(std::string("two controls named ") + row.name);
        QWidget *parent = row.parent ? find(QString::fromLatin1(row.parent)) : m_form;
        if (!parent) throw std::logic_error(std::string("no frame ") + row.parent + " for " + row.name);
        QWidget *w = create(row, parent);
        w->setObjectName(QString::fromLatin1(row.name));
        w->setGeometry(rect(row.left, row.top, row.width, row.height)
                           .translated(parent == m_form ? m_origin : QPoint()));
        // A control without a font of its own takes the window's, not its frame's.
        const double pt = row.fontPt > 0 ? row.fontPt : m_windowFontPt;
        if (row.fontPt > 0 || parent != m_form || (row.look & Look::Bold))
            w->setFont(font(pt, row.look & Look::Bold));
        if (row.tooltip) w->setToolTip(formText(row.tooltip));
        if (row.textColor != NoColor || row.backColor != NoColor) {
            QPalette pal = w->palette();
            if (row.textColor != NoColor) {
                pal.setColor(QPalette::WindowText, QColor::fromRgb(row.textColor));
                pal.setColor(QPalette::ButtonText, QColor::fromRgb(row.textColor));
            }
            if (row.backColor != NoColor) pal.setColor(QPalette::Button, QColor::fromRgb(row.backColor));
            w->setPalette(pal);
        }
        if (row.look & Look::Hidden) w->setVisible(false);
        if (!(row.look & Look::AutoSize)) FitTexts(w);
        m_widgets.insert(w->objectName(), w);
    }
}

QWidget *FormBuilder::create(const ControlRow &row, QWidget *parent) const
{
    const QString caption = formText(row.caption);
    const Qt::Alignment align = (row.look & Look::Center)  ? Qt::AlignCenter
                                : (row.look & Look::Right) ? Qt::AlignRight | Qt::AlignVCenter
                                                           : Qt::AlignLeft | Qt::AlignVCenter;
    switch (row.kind) {
    case Kind::Frame: {
        auto *box = new QGroupBox(caption, parent);
        // The caption sits on the frame's top line, so controls near the top stay inside the frame.
        box->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 3px;"
            " padding: 0 1px; }"));
        if (row.look & Look::Highlight) {
            // The caption takes the highlight colour; the controls inside keep the normal look.
            QPalette pal = box->palette();
            pal.setColor(QPalette::WindowText, pal.color(QPalette::Highlight));
            box->setPalette(pal);
        }
        return box;
    }
    case Kind::Label: {
        auto *label = new QLabel(caption, parent);
        label->setAlignment((row.look & (Look::Center | Look::Right)) ? align : Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case Kind::TextBox: {
        auto *edit = new QLineEdit(caption, parent);
        edit->setAlignment(align);
        return edit;
    }
    case Kind::MultiText: {
        auto *edit = new QPlainTextEdit(caption, parent);
        edit->setVerticalScrollBarPolicy((row.look & Look::VScroll) ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAsNeeded);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        return edit;
    }
    case Kind::Combo: {
        auto *combo = new QComboBox(parent);
        // Entry by entry: a list of the map's codes joins texts marked one by one.
        if (row.items)
            for (const QString &item : QString::fromUtf8(row.items).split(u'|'))
                combo->addItem(formText(item.toUtf8().constData(), "Code"));
        if (row.look & Look::Editable) {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
        }
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) combo->setEditText(caption);
        return combo;
    }
    case Kind::Button:
        return new QPushButton(caption, parent);
    }
    return new QWidget(parent);
}

void InstallFontSubstitutes()
{
    // SimSun is a Windows font. Elsewhere its texts take a narrow Latin face, whose digits and
    // letters are about as wide as SimSun's half-width ones, and an installed CJK face for the rest.
    const QStringList latin = {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow"),
                               QStringLiteral("DejaVu Sans Condensed")};
    const QStringList cjk = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                             QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                             QStringLiteral("Droid Sans Fallback")};
    const QStringList families = QFontDatabase::families();
    if (families.contains(QString::fromLatin1(kFormFamily))) return;
    const auto firstPresent = [&families](const QStringList &candidates) {
        for (const QString &c : candidates)
            if (families.contains(c)) return QStringList{c};
        return QStringList();
    };
    QStringList present = firstPresent(latin) + firstPresent(cjk);
    if (present.isEmpty()) present = cjk;
    QFont::insertSubstitutions(QString::fromLatin1(kFormFamily), present);
    QFont::insertSubstitutions(QStringLiteral("宋体"), present);
}
