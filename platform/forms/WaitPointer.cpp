#include "platform/forms/WaitPointer.h"

#include "platform/ado/Connection.h"
#include "platform/forms/MousePointer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace forms {

void ShowMousePointerNow()
{
    // Only what draws: a timer or a socket handler would run in the middle of the caller's work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
}

void InstallBusyWaitPointer()
{
    ado::SetBusyWaitHook([] {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr || QThread::currentThread() != application->thread() ||
            MousePointer() == forms::MousePointer::Hourglass)
            return;
        const enum MousePointer avant = MousePointer();
        // Qt hands an override cursor to the window system at once. No events are processed
        // here: the wait runs inside a statement of the connection, which nothing may use then.
        SetMousePointer(forms::MousePointer::Hourglass);
        // The wait ends before the thread gets back to the event loop: the pointer goes back
        // then, unless the program has set another since.
        QTimer::singleShot(0, application, [avant] {
            if (MousePointer() == forms::MousePointer::Hourglass)
                SetMousePointer(avant);
        });
    });
}

} // namespace forms
