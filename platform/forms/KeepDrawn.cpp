#include "platform/forms/KeepDrawn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <memory>
#include <typeinfo>
#include <vector>

namespace forms {

namespace {

// What the program does in answer to its user or on its own, as opposed to drawing the windows
// and following the window system's changes to them. A window made active, and the focus that
// goes with it, are the program's work too: the forms read their data again when activated.
bool IsWork(const QEvent& event)
{
    if (event.isInputEvent() || event.type() >= QEvent::User)
        return true;
    switch (event.type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
    case QEvent::Close:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::FileOpen:
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
    case QEvent::QueryWhatsThis:
    case QEvent::WhatsThisClicked:
    case QEvent::Timer:
    case QEvent::SockAct:
    case QEvent::SockClose:
    case QEvent::Quit:
    case QEvent::MetaCall:
        return true;
    default:
        return false;
    }
}

// Catches the events of work while it is installed, each kept as a copy to be posted again
// once the windows are drawn. An event whose copy would lose its kind (a queued call) goes
// through: dropping it would lose it for good.
class HoldBackWork : public QObject
{
public:
    explicit HoldBackWork(QCoreApplication* application)
        : application_(application), loopLevel_(QThread::currentThread()->loopLevel())
    {
        application_->installEventFilter(this);
    }

    // Posts again what was held back, in its order, for the event loop.
    ~HoldBackWork() override
    {
        application_->removeEventFilter(this);
        for (auto& [receiver, event] : held_)
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
    }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // An event loop started meanwhile (a message box) gets everything: held back, its
        // input would never reach it.
        if (!IsWork(*event) || QThread::currentThread()->loopLevel() != loopLevel_)
            return false;
        std::unique_ptr<QEvent> copy(event->clone());
        const QEvent& copied = *copy;
        if (typeid(copied) != typeid(*event))
            return false;
        held_.emplace_back(receiver, std::move(copy));
        return true;
    }

private:
    QCoreApplication* application_;
    int loopLevel_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

bool drawing = false;
std::chrono::steady_clock::time_point lastDrawn;

void Draw()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread() || drawing)
        return;
    drawing = true;
    struct Done
    {
        ~Done()
        {
            drawing = false;
            lastDrawn = std::chrono::steady_clock::now();
        }
    } done;
    HoldBackWork holdBack(application);
    // The window system's input stays in its queue, and the timers and sockets wait; the filter
    // holds back what is posted.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
}

} // namespace

void KeepWindowsDrawn()
{
    if (std::chrono::steady_clock::now() - lastDrawn >= std::chrono::milliseconds(40))
        Draw();
}

void DrawWindowsNow()
{
    Draw();
}

} // namespace forms
