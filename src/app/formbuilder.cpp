#include "formbuilder.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>
#include <stdexcept>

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
        w->setGeometry(rect(row.left, row.top, row.width, row.height));
        // A control without a font of its own takes the window's, not its frame's.
        const double pt = row.fontPt > 0 ? row.fontPt : m_windowFontPt;
        if (row.fontPt > 0 || parent != m_form || (row.look & Look::Bold))
            w->setFont(font(pt, row.look & Look::Bold));
        if (row.tooltip) w->setToolTip(QString::fromUtf8(row.tooltip));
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
        m_widgets.insert(w->objectName(), w);
    }
}

QWidget *FormBuilder::create(const ControlRow &row, QWidget *parent) const
{
    const QString caption = QString::fromUtf8(row.caption ? row.caption : "");
    const Qt::Alignment align = (row.look & Look::Center)  ? Qt::AlignCenter
                                : (row.look & Look::Right) ? Qt::AlignRight | Qt::AlignVCenter
                                                           : Qt::AlignLeft | Qt::AlignVCenter;
    switch (row.kind) {
    case Kind::Frame: {
        auto *box = new QGroupBox(caption, parent);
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
        if (row.items) combo->addItems(QString::fromUtf8(row.items).split(u'|'));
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
    // SimSun is a Windows font; elsewhere draw the same texts with an installed CJK face.
    const QStringList candidates = {QStringLiteral("WenQuanYi Micro Hei"),
                                    QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("Noto Sans SC"), QStringLiteral("Droid Sans Fallback")};
    const QStringList families = QFontDatabase::families();
    if (families.contains(QString::fromLatin1(kFormFamily))) return;
    QStringList present;
    for (const QString &c : candidates)
        if (families.contains(c)) present << c;
    if (present.isEmpty()) present = candidates;
    QFont::insertSubstitutions(QString::fromLatin1(kFormFamily), present);
    QFont::insertSubstitutions(QStringLiteral("宋体"), present);
}
