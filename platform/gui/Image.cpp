/*
 * A label showing a picture loaded from a file, resized to fit it, that calls a stored handler
 * when clicked.
 */
#include "platform/gui/Image.h"

#include "platform/Exceptions.h"

#include <QMouseEvent>
#include <QPixmap>

namespace platform {

TImage::TImage(QWidget *parent) : QLabel(parent) {}

void TImage::LoadFromFile(const std::string &file) {
    QPixmap picture;
    if (!picture.load(QString::fromStdString(file)))
        throw EInvalidGraphic("Cannot load picture \"" + file + "\"");
    setPixmap(picture);
    resize(picture.size());
}

void TImage::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    // A click is a left-button release that ends inside the label; without a handler nothing runs.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
        m_onClick();
}

} // namespace platform
