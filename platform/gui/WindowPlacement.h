#pragma once
// Placement of windows on the desktop.

class QWidget;

namespace platform {

// Moves the window so that it stands in the middle of the primary screen's
// free area (without panels); nothing happens where there is no screen.
void CentreOnDesktop(QWidget &window);
// The same over the whole screen, panels included.
void CentreOnScreen(QWidget &window);

} // namespace platform
