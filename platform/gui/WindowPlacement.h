#pragma once
// Placement and size of windows on the desktop: every window comes up inside
// the free area (without panels) of a screen, large enough for its texts and
// never larger than that area.

#include <QMargins>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace platform {

// The plain rules, in the window system's logical pixels.

// The part of a wanted size that fits into the available one.
QSize FitSize(QSize wanted, QSize available);
// A picture's size scaled down, keeping its proportions, until it fits into
// room; a picture that fits keeps its size. Never below one pixel a side.
QSize ScaledToFit(QSize picture, QSize room);
// The title bar of a window whose outer frame is frame: the top titleHeight
// pixels of it.
QRect TitleBar(const QRect &frame, int titleHeight);
// Where a window whose outer frame (title and borders included) was stored as
// frame comes up, given the free areas of the screens: as stored when its
// title bar lies on one of them, at least titleGrip pixels of it wide (or
// all of it, for a narrower window), so that it can be grabbed and moved;
// else moved inside the nearest area. The size is limited to the area the
// window ends on.
QRect PlaceOnScreens(const QRect &frame, int titleHeight, const std::vector<QRect> &areas);
// How much of a title bar must show for a stored place to count as on screen.
constexpr int TitleGrip = 100;

// The window system's side.

// The free area of the screen that the window stands on (the primary screen
// before it stands anywhere); empty where there is no screen.
QRect AvailableArea(const QWidget &window);
// The free areas of every screen.
std::vector<QRect> AvailableAreas();
// The room that the frame and title take around the window: the window
// system's own while the window is shown, else the style's idea of them.
QMargins FrameMargins(const QWidget &window);
// The largest client size whose window, frame included, fits the free area.
QSize AvailableClientSize(const QWidget &window);
// Whether the window stands shown on the screen with its frame around it:
// from then on its place is the one the window system reports. Before, a
// window manager that is framing the window reports passing places (its
// place inside the frame, a frame of one pixel), and a window that changes
// size then can be put where such a place says.
bool StandsFramed(const QWidget &window);

// Moves the window so that it stands in the middle of the primary screen's
// free area (without panels); nothing happens where there is no screen.
void CentreOnDesktop(QWidget &window);
// The same over the whole screen, panels included, while the window still
// lies inside the free area.
void CentreOnScreen(QWidget &window);
// Limits a window's size to the free area and keeps it inside that area.
void KeepOnScreen(QWidget &window);
// Applies the rule of PlaceOnScreens to the window's present place and size.
void PlaceAsStored(QWidget &window);
// The window's place (its frame's top left) and client size in its normal
// state, also while it is maximised or full screen.
QRect NormalPlacement(const QWidget &window);

// How a window of fixed size is centred when it is shown.
enum class TCentre { None, Desktop, Screen };

// Gives a window a fixed size: its designed size, grown where its layout
// needs more (larger fonts, longer texts), limited to the free area of its
// screen. The size is worked out again each time the window is shown and
// whenever its layout changes; a window whose contents cannot fit is smaller
// than its layout wants (a scroll area or a scaled picture takes the cut).
// When it is shown, the window is centred as asked and kept on the screen.
void KeepFixedSize(QWidget &window, QSize designed, TCentre centre);

} // namespace platform
