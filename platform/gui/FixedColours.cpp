/*
 * Gives a widget a fixed background in one palette role and text that reads on it: black or white
 * by the background's brightness, and for the disabled state a colour halfway between that text
 * and the background.
 */
#include "platform/gui/FixedColours.h"

#include <QPalette>
#include <QWidget>

namespace platform {

namespace {

// Disabled text on a fixed background: between the text and the background.
QColor DisabledTextOn(const QColor &background) {
    const QColor text = TextColourOn(background);
    // Channel by channel: white text on black (0,0,0) gives (127,127,127).
    return QColor((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                  (text.blue() + background.blue()) / 2);
}

void SetText(QPalette &palette, const QColor &background) {
    const QColor text = TextColourOn(background);
    const QColor disabled = DisabledTextOn(background);
    // Labels draw with WindowText and fields with Text, so both are set.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, text);
        palette.setColor(QPalette::Inactive, role, text);
        palette.setColor(QPalette::Disabled, role, disabled);
    }
}

void Fix(QWidget &widget, const QColor &background, QPalette::ColorRole role) {
    QPalette palette = widget.palette();
    // Set without a colour group, the background holds for the active, inactive and disabled
    // states alike.
    palette.setColor(role, background);
    SetText(palette, background);
    widget.setPalette(palette);
}

} // namespace

QColor TextColourOn(const QColor &background) {
    // Relative luminance with the usual weights, on the 0..255 scale.
    const int luminance = (background.red() * 299 + background.green() * 587 + background.blue() * 114) / 1000;
    return luminance >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

void FixBaseColours(QWidget &widget, const QColor &background) { Fix(widget, background, QPalette::Base); }

} // namespace platform
