#pragma once
// The wait cursor on the screen while the report engine works on the window's thread (the
// rows copied, the pages laid out, printed or written): Qt hands an override cursor to the
// window system at once, without the event loop. Nested uses keep it until the outermost ends.

namespace report {

class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool set_ = false;
};

} // namespace report
