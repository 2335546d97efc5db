#include "platform/gui/ThemeIcon.h"

#include <QApplication>
#include <QStandardPaths>

namespace platform {

void PrepareIconTheme() {
    // The offscreen platform searches only the program's resources; the
    // folders of the XDG data directories hold the installed themes.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory)) {
        if (!paths.contains(folder))
            paths.append(folder);
    }
    QIcon::setThemeSearchPaths(paths);
    // "hicolor" is what a desktop without a theme of its own reports: it is
    // only the base that every theme inherits, with few action pictures.
    const QString desktopTheme = QIcon::themeName();
    if (desktopTheme.isEmpty() || desktopTheme == "hicolor")
        QIcon::setThemeName(FallbackIconTheme);
    QIcon::setFallbackThemeName(FallbackIconTheme);
}

QIcon ThemeIcon(const std::vector<const char *> &names, QStyle::StandardPixmap builtIn) {
    for (const char *name : names) {
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return QApplication::style()->standardIcon(builtIn);
}

} // namespace platform
