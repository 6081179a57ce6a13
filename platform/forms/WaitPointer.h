#pragma once
// The wait pointer on the screen while the window's thread works or waits.

namespace forms {

// Gives the window system the pointer just set (and what is waiting to be drawn), before a long
// piece of work on the window's thread keeps the event loop from running. Input, timers and
// sockets wait for the event loop.
void ShowMousePointerNow();

// Shows the wait pointer while a statement waits for another workstation's lock (the data
// layer's busy-wait hook), until the window's thread returns to the event loop. The application
// installs it.
void InstallBusyWaitPointer();

} // namespace forms
