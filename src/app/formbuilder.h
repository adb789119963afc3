#pragma once
#include "module/formtable.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QWidget>
#include <span>

// Creates a window's controls from its layout table: objectName, geometry, fonts, tooltips.
class FormBuilder
{
public:
    // `windowFontPt` is the font a row with fontPt 0 takes.
    FormBuilder(QWidget *form, double windowFontPt);

    // Throws std::logic_error for a name that is taken or a frame that does not exist.
    void build(std::span<const ControlRow> rows);
    QWidget *find(const QString &name) const { return m_widgets.value(name); }
    // Where the twips of the form's own rows (not of a frame's contents) are measured from, in
    // pixels: below a menu bar, say. Set it before build().
    void setOrigin(QPoint origin) { m_origin = origin; }
    QPoint origin() const { return m_origin; }
    template <class T> T *get(const QString &name) const { return qobject_cast<T *>(find(name)); }

    // 15 twips make one pixel at 96 dpi.
    static int px(int twips);
    static QRect rect(int left, int top, int width, int height);
    // SimSun at `pt` points, sized in pixels so that text keeps its proportion to the twip layout.
    static QFont font(double pt, bool bold = false);

private:
    QWidget *create(const ControlRow &row, QWidget *parent) const;

    QWidget *m_form;
    double m_windowFontPt;
    QPoint m_origin;
    QHash<QString, QWidget *> m_widgets;
};

// Draws a control's texts smaller, down to the smallest legible size, where they are wider than its
// box: a box of the fixed layout cannot grow, and a cut text ("4~20m") reads as another one. The
// builder fits the texts a table gives; a list filled later is fitted once it is filled.
void FitTexts(QWidget *control);

// The family every form asks for; InstallFontSubstitutes maps it to installed faces where it is missing.
inline constexpr const char *kFormFamily = "SimSun";
void InstallFontSubstitutes();
