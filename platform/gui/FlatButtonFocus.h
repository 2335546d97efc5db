#pragma once
// A flat push button draws no bevel, and with it most styles draw no sign of
// the keyboard focus either. This lets such a button show the style's focus
// rectangle while it has the focus, and stay flat.

class QPushButton;

namespace platform {

// From now on, button draws the style's focus rectangle over itself while it
// holds the focus.
void ShowFocusWhenFlat(QPushButton &button);

} // namespace platform
