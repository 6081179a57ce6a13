#include "platform/forms/WaitPointer.h"

#include "platform/forms/KeepDrawn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace forms {

namespace {

// Puts the pointer back once the window's thread is back in the event loop: a posted event of its
// own, which the windows drawn during a wait hold back, as they hold back all posted work.
class PointerBack : public QObject
{
public:
    static const QEvent::Type Type;

    explicit PointerBack(enum MousePointer before) : before_(before) {}

    bool event(QEvent* event) override
    {
        if (event->type() != Type)
            return QObject::event(event);
        if (MousePointer() == forms::MousePointer::Hourglass)
            SetMousePointer(before_);
        deleteLater();
        return true;
    }

private:
    enum MousePointer before_;
};

const QEvent::Type PointerBack::Type = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

void ShowMousePointerNow()
{
    DrawWindowsNow();
}

void InstallBusyWaitPointer()
{
    ado::SetBusyWaitHook([] {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr || QThread::currentThread() != application->thread() ||
            MousePointer() == forms::MousePointer::Hourglass)
            return;
        const enum MousePointer before = MousePointer();
        // Qt hands an override cursor to the window system at once.
        SetMousePointer(forms::MousePointer::Hourglass);
        // The wait ends before the thread gets back to the event loop: the pointer goes back
        // then, unless the program has set another since.
        QCoreApplication::postEvent(new PointerBack(before), new QEvent(PointerBack::Type));
    });
    // Between the tries of the wait; the pump runs only on the window's thread.
    ado::SetWaitPump(KeepWindowsDrawn);
}

LongWork::LongWork() : before_(MousePointer())
{
    SetMousePointer(forms::MousePointer::Hourglass);
    DrawWindowsNow();
}

LongWork::~LongWork()
{
    SetMousePointer(before_);
}

} // namespace forms
