#pragma once
// Pictures for buttons from the desktop's icon theme, looked up by the
// freedesktop icon names. Where the desktop names no theme (a bare X server,
// the offscreen platform) the Adwaita theme, which scripts/install-deps
// installs, is used; a name that no theme holds falls back to the picture that
// the widget style carries built in, so every button gets one.

#include <QIcon>
#include <QStyle>

#include <vector>

namespace platform {

// The theme that stands in when the desktop has none, and that fills the
// names the desktop's theme lacks.
inline constexpr const char *FallbackIconTheme = "Adwaita";

// Makes the system's icon folders searchable and chooses the fallback theme
// where the desktop gives no theme of its own. Run once the application
// object exists.
void PrepareIconTheme();

// The first of names that the icon themes hold; else the style's built-in
// picture.
QIcon ThemeIcon(const std::vector<const char *> &names, QStyle::StandardPixmap builtIn);

} // namespace platform
