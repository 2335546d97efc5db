#pragma once
// A flat push button draws no bevel, and with it most styles draw no sign of
// the keyboard focus either (or one that a dark scheme hides: a faint tint of
// the highlight). This gives such a button a frame while it has the focus, in
// a colour that stands out from the window behind it, and it stays flat.

#include <QColor>

class QPalette;
class QPushButton;

namespace platform {

// From now on, button draws a focus frame over itself while it holds the
// focus.
void ShowFocusWhenFlat(QPushButton &button);

// The frame's colour under palette: its highlight colour where that stands
// out from the window colour (a contrast of 3:1 or more), else the button
// text's colour, which every scheme sets apart from its background.
QColor FocusFrameColour(const QPalette &palette);

// The contrast ratio of two colours (1 to 21), from their relative
// luminance as the accessibility guidelines compute it.
double ContrastRatio(const QColor &a, const QColor &b);

} // namespace platform
