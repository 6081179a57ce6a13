#pragma once

namespace win {

// The size of the screen in the display's own pixels, whatever scale the desktop draws at: the
// override when one is set, else the X display's first screen, else 1024 x 768. Windows are
// sized and placed from Qt's available area instead (forms::AvailableArea), in the units the
// widgets use.
int ScreenWidthPixels();
int ScreenHeightPixels();

void SetScreenSizeOverride(int w, int h);
void ClearScreenSizeOverride();

} // namespace win
