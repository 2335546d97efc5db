#pragma once
// A program's icon carried at every size the desktops ask for (menus and
// lists, tool bars, the notification area, window lists, scaled screens), so
// Qt picks a drawn size instead of scaling a small picture up.

#include <QIcon>
#include <QString>

#include <array>

namespace platform {

// The sizes, in pixels, that each program's icon is carried at.
inline constexpr std::array<int, 8> ProgramIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// The icon made of the pictures "<base>-<size>.png" for every size of
// ProgramIconSizes (base is a resource path such as ":/console/icons/muralto").
QIcon ProgramIconFromSizes(const QString &base);

} // namespace platform
