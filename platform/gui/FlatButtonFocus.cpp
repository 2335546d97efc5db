#include "platform/gui/FlatButtonFocus.h"

#include "platform/gui/EventTap.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace platform {

void ShowFocusWhenFlat(QPushButton &button) {
    TapEvents(&button, {QEvent::Paint}, [&button](QObject *, QEvent *event) {
        if (!button.isFlat() || !button.hasFocus())
            return false;
        // The button paints itself first (the tap sits before its own
        // handling; QObject's event() is the public way in), then the focus
        // goes over it.
        static_cast<QObject &>(button).event(event);
        QPainter painter(&button);
        QStyleOptionFocusRect option;
        option.initFrom(&button);
        // Shown whenever the button holds the focus, also after a click: a
        // flat button has nothing else that shows it.
        option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
        option.backgroundColor = button.palette().color(button.backgroundRole());
        option.rect = button.rect().adjusted(1, 1, -1, -1);
        button.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &button);
        return true;
    });
}

} // namespace platform
