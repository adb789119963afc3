#pragma once
#include "app/formbuilder.h"
#include "module/host.h"

#include <QObject>

class QComboBox;
class QWidget;

// The controls of one window as the module operations see them: found by objectName in the
// window's form builder; a name none of its tables holds throws std::logic_error. The request
// cycle (code, sending, station) is the window's.
class WidgetHost : public ModuleHost
{
public:
    // `windowFontPt` as for FormBuilder.
    WidgetHost(QWidget *window, double windowFontPt);

    FormBuilder &form() { return m_form; }
    const FormBuilder &form() const { return m_form; }

    // Builds a group's controls and connects its buttons and list rules.
    void attach(const ModuleGroup &group);

    void tell(const QString &text) override;
    QString text(const char *control) const override;
    void setText(const char *control, const QString &text) override;
    int listIndex(const char *control) const override;
    void setListIndex(const char *control, int index) override;
    void setEnabled(const char *control, bool enabled) override;

private:
    QWidget *widget(const char *name) const; // never nullptr

    QWidget *m_window;
    FormBuilder m_form;
};

// The entry a list stands at: an editable list whose text was typed over counts only when the
// text is exactly one of its entries.
int EffectiveIndex(const QComboBox *combo);
