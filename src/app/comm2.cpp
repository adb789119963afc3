#include "comm2.h"

#include "formbuilder.h"
#include "frmmain.h"

COMM2::COMM2(frmMain &main) : QWidget(nullptr, Qt::Window), m_main(main)
{
    setObjectName(QStringLiteral("COMM2"));
    setWindowTitle(QStringLiteral("Form1"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(FormBuilder::font(9));
    resize(FormBuilder::px(3405), FormBuilder::px(3060));
}
