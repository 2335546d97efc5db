#include "platform/gui/ScrollPanel.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace platform {

TScrollPanel::TScrollPanel(QWidget *parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Not a stop of its own in the window's tab order: Tab goes from control
    // to control, and the panel scrolls to show the one that takes the focus.
    setFocusPolicy(Qt::NoFocus);
}

QSize TScrollPanel::Need() const {
    const QWidget *contents = widget();
    if (!contents)
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    QSize need = contents->sizeHint().expandedTo(contents->minimumSizeHint()) + QSize(frame, frame);
    if (m_scrolling)
        need.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return need;
}

void TScrollPanel::SetScrolling(bool scrolling) {
    if (scrolling == m_scrolling)
        return;
    m_scrolling = scrolling;
    updateGeometry();
}

void TScrollPanel::RefreshNeed() {
    if (Need() != m_told)
        updateGeometry();
}

QSize TScrollPanel::sizeHint() const {
    m_told = Need();
    return m_told;
}

QSize TScrollPanel::minimumSizeHint() const {
    const QSize need = Need();
    m_told = need;
    if (!m_scrolling)
        return need;
    return QSize(need.width(), std::min(need.height(), 4 * fontMetrics().height()));
}

bool TScrollPanel::eventFilter(QObject *watched, QEvent *event) {
    // The contents' layout changed (texts, items, fonts): the room asked for
    // may have too.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        RefreshNeed();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace platform
