#include "platform/gui/ScrollPanel.h"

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

bool TScrollPanel::HeightCut() const {
    const QWidget *contents = widget();
    return contents && contents->minimumSizeHint().height() > viewport()->height();
}

QSize TScrollPanel::Need() const {
    const QWidget *contents = widget();
    if (!contents)
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    QSize need = contents->sizeHint().expandedTo(contents->minimumSizeHint()) + QSize(frame, frame);
    if (m_heightCut)
        need.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return need;
}

void TScrollPanel::SetScrolling(bool scrolling) {
    if (scrolling == m_scrolling)
        return;
    m_scrolling = scrolling;
    updateGeometry();
}

QSize TScrollPanel::sizeHint() const { return Need(); }

QSize TScrollPanel::minimumSizeHint() const {
    const QSize need = Need();
    if (!m_scrolling)
        return need;
    return QSize(need.width(), std::min(need.height(), 4 * fontMetrics().height()));
}

void TScrollPanel::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    const bool cut = HeightCut();
    if (cut != m_heightCut) {
        m_heightCut = cut;
        updateGeometry();
    }
}

} // namespace platform
