#include "platform/gui/FlatButtonFocus.h"

#include "platform/gui/EventTap.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A frame line stands out at this contrast against its background.
constexpr double kVisibleContrast = 3.0;
// The frame's width, in the window's (scaled) pixels.
constexpr int kFrameWidth = 2;

double Linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor &c) {
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor FocusFrameColour(const QPalette &palette) {
    // A flat button shows the window behind it.
    const QColor background = palette.color(QPalette::Window);
    const QColor highlight = palette.color(QPalette::Highlight);
    if (ContrastRatio(highlight, background) >= kVisibleContrast)
        return highlight;
    return palette.color(QPalette::ButtonText);
}

void ShowFocusWhenFlat(QPushButton &button) {
    TapEvents(&button, {QEvent::Paint}, [&button](QObject *, QEvent *event) {
        if (!button.isFlat() || !button.hasFocus())
            return false;
        // The button paints itself first (the tap sits before its own
        // handling; QObject's event() is the public way in), then the frame
        // goes over it. Shown whenever the button holds the focus, also after
        // a click: a flat button has nothing else that shows it.
        static_cast<QObject &>(button).event(event);
        QPainter painter(&button);
        QPen pen(FocusFrameColour(button.palette()), kFrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the rectangle's edge: inset by half its width
        // the whole line lies inside the button.
        const qreal inset = kFrameWidth / 2.0;
        painter.drawRect(QRectF(button.rect()).adjusted(inset, inset, -inset, -inset));
        return true;
    });
}

} // namespace platform
