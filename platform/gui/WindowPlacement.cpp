#include "platform/gui/WindowPlacement.h"

#include "platform/gui/ScrollPanel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace platform {

QSize FitSize(QSize wanted, QSize available) {
    return QSize(std::max(0, std::min(wanted.width(), available.width())),
                 std::max(0, std::min(wanted.height(), available.height())));
}

QSize ScaledToFit(QSize picture, QSize room) {
    if (picture.width() <= 0 || picture.height() <= 0)
        return picture;
    if (picture.width() <= room.width() && picture.height() <= room.height())
        return picture;
    const long long w = picture.width(), h = picture.height();
    const long long roomW = std::max(room.width(), 1), roomH = std::max(room.height(), 1);
    if (w * roomH <= roomW * h) // the height limits it
        return QSize(static_cast<int>(std::max(1LL, w * roomH / h)), static_cast<int>(roomH));
    return QSize(static_cast<int>(roomW), static_cast<int>(std::max(1LL, h * roomW / w)));
}

QRect TitleBar(const QRect &frame, int titleHeight) {
    return QRect(frame.left(), frame.top(), frame.width(), std::max(titleHeight, 1));
}

namespace {

// Whether enough of the title bar lies on the area to grab it.
bool TitleOn(const QRect &titleBar, const QRect &area) {
    if (titleBar.top() < area.top() || titleBar.bottom() > area.bottom())
        return false;
    const int shown = std::min(titleBar.right(), area.right()) - std::max(titleBar.left(), area.left()) + 1;
    return shown >= std::min(titleBar.width(), TitleGrip);
}

// How far a point lies from an area (0 inside it).
long long Distance(const QPoint &point, const QRect &area) {
    const long long dx = point.x() < area.left() ? area.left() - point.x() : std::max(0, point.x() - area.right());
    const long long dy = point.y() < area.top() ? area.top() - point.y() : std::max(0, point.y() - area.bottom());
    return dx * dx + dy * dy;
}

QRect Inside(const QRect &frame, const QRect &area) {
    const QSize size = FitSize(frame.size(), area.size());
    const int x = std::clamp(frame.left(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(frame.top(), area.top(), area.top() + area.height() - size.height());
    return QRect(QPoint(x, y), size);
}

} // namespace

QRect PlaceOnScreens(const QRect &frame, int titleHeight, const std::vector<QRect> &areas) {
    const QRect titleBar = TitleBar(frame, titleHeight);
    for (const QRect &area : areas)
        if (!area.isEmpty() && TitleOn(titleBar, area))
            return QRect(frame.topLeft(), FitSize(frame.size(), area.size()));
    const QRect *nearest = nullptr;
    long long best = LLONG_MAX;
    for (const QRect &area : areas) {
        if (area.isEmpty())
            continue;
        const long long distance = Distance(titleBar.center(), area);
        if (distance < best) {
            best = distance;
            nearest = &area;
        }
    }
    return nearest ? Inside(frame, *nearest) : frame;
}

namespace {

const QScreen *ScreenOf(const QWidget &window) {
    if (const QScreen *screen = QGuiApplication::screenAt(window.frameGeometry().center()))
        return screen;
    if (const QScreen *screen = window.screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

QRect AvailableArea(const QWidget &window) {
    const QScreen *screen = ScreenOf(window);
    return screen ? screen->availableGeometry() : QRect();
}

std::vector<QRect> AvailableAreas() {
    std::vector<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    return areas;
}

QMargins FrameMargins(const QWidget &window) {
    if (window.isVisible()) {
        const QRect outer = window.frameGeometry();
        const QRect inner = window.geometry();
        const QMargins shown(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        if (shown.top() > 0)
            return shown;
    }
    // Not framed yet: the style's title bar and border, on the generous side
    // so that the window surely fits once the window manager frames it.
    const QStyle *style = window.style();
    const int border = std::max(style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &window), 2) + 2;
    const int title =
        std::max(style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), window.fontMetrics().height() + 8);
    return QMargins(border, title + border, border, border);
}

QSize AvailableClientSize(const QWidget &window) {
    const QRect area = AvailableArea(window);
    const QMargins frame = FrameMargins(window);
    return QSize(std::max(0, area.width() - frame.left() - frame.right()),
                 std::max(0, area.height() - frame.top() - frame.bottom()));
}

bool StandsFramed(const QWidget &window) {
    const QWindow *handle = window.windowHandle();
    if (!handle || !handle->isExposed())
        return false;
    return window.frameGeometry().contains(window.geometry());
}

namespace {

// The window's outer size, frame included.
QSize OuterSize(const QWidget &window) {
    const QMargins frame = FrameMargins(window);
    return window.size().grownBy(frame);
}

// Moves the window's frame to the point, kept inside the free area.
void MoveInside(QWidget &window, QPoint frameTopLeft) {
    const QRect area = AvailableArea(window);
    if (area.isEmpty()) {
        window.move(frameTopLeft);
        return;
    }
    window.move(Inside(QRect(frameTopLeft, OuterSize(window)), area).topLeft());
}

void Centre(QWidget &window, const QRect &over) { MoveInside(window, over.center() - window.rect().center()); }

} // namespace

void CentreOnDesktop(QWidget &window) {
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        Centre(window, screen->availableGeometry());
}

void CentreOnScreen(QWidget &window) {
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        Centre(window, screen->geometry());
}

void KeepOnScreen(QWidget &window) {
    const QSize client = FitSize(window.size(), AvailableClientSize(window));
    if (client != window.size())
        window.resize(client);
    MoveInside(window, window.pos());
}

void PlaceAsStored(QWidget &window) {
    const QMargins frame = FrameMargins(window);
    const QRect stored(window.pos(), window.size().grownBy(frame));
    const QRect placed = PlaceOnScreens(stored, frame.top(), AvailableAreas());
    const QSize client = placed.size().shrunkBy(frame);
    if (client != window.size())
        window.resize(client);
    if (placed.topLeft() != window.pos())
        window.move(placed.topLeft());
}

QRect NormalPlacement(const QWidget &window) {
    if (!window.isMaximized() && !window.isFullScreen())
        return QRect(window.pos(), window.size());
    const QRect normal = window.normalGeometry();
    const QMargins frame = FrameMargins(window);
    return QRect(normal.topLeft() - QPoint(frame.left(), frame.top()), normal.size());
}

namespace {

// The least size the widget's contents need, whatever minimum it was given:
// the layouts' own rule for a widget without an explicit minimum.
QSize Needed(const QWidget &widget) {
    const QSize hint = widget.sizeHint();
    const QSize least = widget.minimumSizeHint();
    const QSizePolicy policy = widget.sizePolicy();
    const auto side = [](QSizePolicy::Policy p, int hinted, int smallest) {
        if (p == QSizePolicy::Ignored)
            return 0;
        return (p & QSizePolicy::ShrinkFlag) ? std::max(smallest, 0) : std::max({hinted, smallest, 0});
    };
    return QSize(side(policy.horizontalPolicy(), hint.width(), least.width()),
                 side(policy.verticalPolicy(), hint.height(), least.height()));
}

class TFixedSize : public QObject {
public:
    TFixedSize(QWidget &window, QSize designed, TCentre centre)
        : QObject(&window), m_window(window), m_designed(designed), m_centre(centre) {
        // The designed minimum sizes of the controls: kept, and raised where
        // their contents need more, so that no layout squeezes a text.
        for (QWidget *child : window.findChildren<QWidget *>())
            if (!child->isWindow() && (child->minimumWidth() > 0 || child->minimumHeight() > 0))
                m_minimums.push_back({child, child->minimumSize()});
        Fit();
        Place();
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != &m_window)
            return false;
        if (event->type() == QEvent::Show) {
            // The size is final before the window system sees the window: a
            // window that changes size while the window manager frames it can
            // be put where its old, not yet framed, place said (the top left
            // corner of the screen, or its title bar above it).
            Fit();
            if (!m_shown)
                Place();
            else
                MoveInside(m_window, m_window.pos());
            m_shown = true;
        } else if (event->type() == QEvent::LayoutRequest && m_window.isVisible()) {
            // Until it stands framed on the screen its place is what it was
            // given here, whatever the window system reports meanwhile.
            if (Fit()) {
                if (StandsFramed(m_window))
                    MoveInside(m_window, m_window.pos());
                else
                    Place();
            }
        } else if (event->type() == QEvent::Move && m_shown && m_window.isVisible() && StandsFramed(m_window)) {
            // A window manager can put a window with its title bar above the
            // screen, out of the mouse's reach: it comes back where its title
            // bar can be grabbed. A place the user chose with the title bar on
            // a screen stays.
            PlaceAsStored(m_window);
        }
        return false;
    }

private:
    // True when the size changed.
    bool Fit() {
        // Whether a scroll panel scrolls changes what it asks for: worked out
        // again until the answer holds (it does by the second round).
        QSize size;
        for (int round = 0; round < 3; ++round) {
            RaiseMinimums();
            // What the layout needs at least, its scroll panels (in a column)
            // showing all they hold; a window held smaller than that lets them
            // take the cut and scroll.
            const QList<TScrollPanel *> panels = m_window.findChildren<TScrollPanel *>();
            for (TScrollPanel *panel : panels)
                panel->RefreshNeed();
            if (QLayout *layout = m_window.layout())
                layout->activate();
            QSize wanted = m_designed.expandedTo(m_window.minimumSizeHint());
            for (const TScrollPanel *panel : panels)
                if (panel->Scrolling())
                    wanted.rheight() += panel->Need().height() - panel->minimumSizeHint().height();
            size = FitSize(wanted, AvailableClientSize(m_window));
            bool changed = false;
            for (TScrollPanel *panel : panels) {
                const bool scrolling = size.height() < wanted.height();
                if (panel->Scrolling() != scrolling) {
                    panel->SetScrolling(scrolling);
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
        if (size == m_window.minimumSize() && size == m_window.maximumSize() && size == m_window.size())
            return false;
        m_window.setFixedSize(size);
        return true;
    }
    // The designed minimum sizes of the controls, raised where their contents
    // need more; inner controls first, their minimums make their containers'
    // needs. A layout tells what a change inside it needs only once it has
    // been laid out again (its inner layouts keep what they last worked
    // out): each is laid out before it is asked.
    void RaiseMinimums() {
        for (auto it = m_minimums.rbegin(); it != m_minimums.rend(); ++it) {
            const auto &[child, designed] = *it;
            if (!child)
                continue;
            if (QLayout *layout = child->layout())
                layout->activate();
            const QSize minimum = designed.expandedTo(Needed(*child));
            if (child->minimumSize() != minimum)
                child->setMinimumSize(minimum);
        }
    }
    void Place() {
        switch (m_centre) {
        case TCentre::Desktop: CentreOnDesktop(m_window); break;
        case TCentre::Screen: CentreOnScreen(m_window); break;
        case TCentre::None: MoveInside(m_window, m_window.pos()); break;
        }
    }

    QWidget &m_window;
    std::vector<std::pair<QPointer<QWidget>, QSize>> m_minimums;
    QSize m_designed;
    TCentre m_centre;
    bool m_shown = false;
};

} // namespace

void KeepFixedSize(QWidget &window, QSize designed, TCentre centre) { new TFixedSize(window, designed, centre); }

} // namespace platform
