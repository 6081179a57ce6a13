#include "platform/report/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace report {

WaitCursor::WaitCursor()
{
    // Without a GUI application (a tool that only writes PDF files) there is no screen.
    if (qGuiApp) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        set_ = true;
    }
}

WaitCursor::~WaitCursor()
{
    if (set_)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace report
