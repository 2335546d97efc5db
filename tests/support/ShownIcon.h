#pragma once
// What an icon really shows: whether it draws anything at a size.

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace testing_support {

inline bool DrawsPixels(const QIcon &icon, int size) {
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace testing_support
