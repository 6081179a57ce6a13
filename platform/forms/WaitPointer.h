#pragma once
// The wait pointer on the screen while the window's thread works or waits, with the windows kept
// drawn meanwhile (KeepDrawn.h).

#include "platform/ado/Connection.h"
#include "platform/forms/MousePointer.h"

namespace forms {

// Gives the window system the pointer just set (and what is waiting to be drawn), before a long
// piece of work on the window's thread keeps the event loop from running. Input, timers, sockets
// and posted events wait for the event loop.
void ShowMousePointerNow();

// Shows the wait pointer while a statement waits for another workstation's lock (the data
// layer's busy-wait hook), until the window's thread returns to the event loop, and keeps the
// windows drawn during the wait (its pump). The application installs it.
void InstallBusyWaitPointer();

// A long piece of work on the window's thread, for its lifetime: the wait pointer, shown at once,
// then the pointer as it was; the windows drawn as its statements run. Its loops without
// statements call KeepWindowsDrawn at their steps.
class LongWork
{
public:
    LongWork();
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

private:
    enum MousePointer before_;
    ado::LongWork statements_;
};

} // namespace forms
