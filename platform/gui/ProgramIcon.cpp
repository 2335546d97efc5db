/*
 * Builds one icon from a PNG per listed size, each added at its square size.
 */
#include "platform/gui/ProgramIcon.h"

#include <QSize>

namespace platform {

QIcon ProgramIconFromSizes(const QString &base) {
    QIcon icon;
    for (int size : ProgramIconSizes)
        icon.addFile(QString("%1-%2.png").arg(base).arg(size), QSize(size, size));
    return icon;
}

} // namespace platform
