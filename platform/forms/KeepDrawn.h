#pragma once
// The windows kept drawn while the window's thread works or waits, without letting anything else
// run in the middle of that work.

namespace forms {

// Draws what waits to be drawn and handles what the window system sends about the windows
// (uncovered, resized, moved, its checks that the program answers); holds back for the event loop
// the input (keys, mouse, closing a window), a window's activation and focus, the timers, the
// sockets and the posted events. The queued calls are the exception: Qt cannot hold them back, so
// they run, and they cannot run a statement while a statement waits (the data layer refuses it).
// Does nothing off the window's thread, inside itself, or when it ran less than 40 ms ago, so that
// a loop may call it at each step.
void KeepWindowsDrawn();

// The same at once, whenever it ran last: a pointer just set is shown before the work begins.
void DrawWindowsNow();

} // namespace forms
