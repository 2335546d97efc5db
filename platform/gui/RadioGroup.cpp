/*
 * A group box that places its radio buttons itself: each item is a button it owns, given an equal
 * slice of the height below the title, and other children are pinned to item lines.
 * Auto-exclusivity is off, so the selection is kept here. A click checks only that button, moves
 * the Tab stop to it and emits Click. The group filters its buttons' key presses, and arrow keys
 * there move the selection round the ends. Arrange runs on each add, resize and layout request.
 */
#include "platform/gui/RadioGroup.h"

#include <algorithm>

#include <QKeyEvent>
#include <QRadioButton>

namespace platform {

namespace {

// Room above the first button for the group's title, and below the last.
constexpr int kTitleHeight = 18;
constexpr int kBottomMargin = 4;
constexpr int kLeftMargin = 8;

} // namespace

TRadioGroup::TRadioGroup(QWidget *parent) : QGroupBox(parent) {}

QStringList TRadioGroup::Items() const {
    QStringList items;
    for (const auto *button : m_buttons)
        items << button->text();
    return items;
}

void TRadioGroup::SetItems(const QStringList &items) {
    ClearItems();
    for (const auto &text : items)
        AddItem(text);
}

void TRadioGroup::ClearItems() {
    // Placed children keep their entries; Arrange skips those whose index now lies past the items.
    for (auto *button : m_buttons)
        delete button;
    m_buttons.clear();
    updateGeometry();
}

void TRadioGroup::PlaceInTabOrder(QRadioButton *button) {
    // A later button follows the last one, so the items keep their list order in the tab chain.
    QWidget *before = m_buttons.empty() ? nullptr : m_buttons.back();
    if (!before) {
        // The nearest control before the group in the window's chain.
        for (QWidget *w = previousInFocusChain(); w && w != this && w != window(); w = w->previousInFocusChain()) {
            if (w->focusPolicy() != Qt::NoFocus && !isAncestorOf(w)) {
                before = w;
                break;
            }
        }
    }
    if (before)
        QWidget::setTabOrder(before, button);
}

void TRadioGroup::UpdateTabStop() {
    // The last checked button, else the first enabled one, becomes the only StrongFocus button;
    // the rest take ClickFocus, so Tab passes over them.
    QRadioButton *stop = nullptr;
    for (auto *button : m_buttons)
        if (button->isChecked())
            stop = button;
    for (auto *button : m_buttons)
        if (!stop && button->isEnabled())
            stop = button;
    for (auto *button : m_buttons)
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioGroup::SelectNext(QRadioButton *from, int step) {
    const auto at = std::find(m_buttons.begin(), m_buttons.end(), from);
    if (at == m_buttons.end())
        return;
    const int count = Count();
    const int start = static_cast<int>(at - m_buttons.begin());
    for (int i = 1; i < count; ++i) {
        // The double modulo keeps the index in range for a negative step: with 4 items, start 0,
        // step -1 and i 1, (-1 % 4 + 4) % 4 = 3, the last item.
        QRadioButton *next = m_buttons[static_cast<std::size_t>(((start + step * i) % count + count) % count)];
        if (next->isEnabled() && next->isVisibleTo(this)) {
            next->setFocus(Qt::TabFocusReason);
            // click() runs the clicked handler, so the selection, the tab stop and Click follow as
            // for a mouse click.
            next->click();
            return;
        }
    }
}

bool TRadioGroup::eventFilter(QObject *watched, QEvent *event) {
    auto *button = qobject_cast<QRadioButton *>(watched);
    if (button && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            switch (key->key()) {
            case Qt::Key_Up:
            // Returning true keeps the key from the button itself, so only this selection step
            // happens.
            case Qt::Key_Left: SelectNext(button, -1); return true;
            case Qt::Key_Down:
            case Qt::Key_Right: SelectNext(button, 1); return true;
            default: break;
            }
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void TRadioGroup::AddItem(const QString &text) {
    auto *button = new QRadioButton(text, this);
    // Exclusive among the group's buttons only, and no button at all may be
    // selected: the selection is kept here.
    button->setAutoExclusive(false);
    // Checking every button here, the clicked one on and the rest off, is what makes the items
    // exclusive.
    connect(button, &QRadioButton::clicked, this, [this, button] {
        for (auto *other : m_buttons)
            other->setChecked(other == button);
        UpdateTabStop();
        emit Click();
    });
    button->installEventFilter(this);
    PlaceInTabOrder(button);
    m_buttons.push_back(button);
    button->lower(); // other children placed over an item stay on top
    button->show();
    Arrange();
    UpdateTabStop();
    updateGeometry();
}

int TRadioGroup::ItemIndex() const {
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return static_cast<int>(i);
    return -1;
}

void TRadioGroup::SetItemIndex(int index) {
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(static_cast<int>(i) == index);
    UpdateTabStop();
}

bool TRadioGroup::event(QEvent *event) {
    // A child's layout request, such as a changed text or font, updates the size hint and spreads
    // the buttons again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        Arrange();
    }
    return QGroupBox::event(event);
}

void TRadioGroup::resizeEvent(QResizeEvent *event) {
    QGroupBox::resizeEvent(event);
    Arrange();
}

int TRadioGroup::TitleHeight() const { return std::max(kTitleHeight, fontMetrics().height() + 4); }

// The tallest hint among the buttons and placed children, so every line fits the biggest of them.
int TRadioGroup::LineHeight() const {
    int line = 0;
    for (const auto *button : m_buttons)
        line = std::max(line, button->sizeHint().height());
    for (const PlacedChild &placed : m_placed)
        line = std::max(line, placed.child->sizeHint().height());
    return line;
}

QSize TRadioGroup::sizeHint() const {
    int width = QGroupBox::minimumSizeHint().width();
    for (const auto *button : m_buttons)
        width = std::max(width, button->sizeHint().width() + 2 * kLeftMargin);
    // Example: a title of 18, three lines of 20 and the margin of 4 ask for 18 + 60 + 4 = 82
    // pixels.
    return QSize(width, TitleHeight() + static_cast<int>(m_buttons.size()) * LineHeight() + kBottomMargin);
}

QSize TRadioGroup::minimumSizeHint() const { return sizeHint(); }

void TRadioGroup::PlaceOnItem(QWidget *child, int index, int left) {
    m_placed.push_back({child, index, left});
    Arrange();
    updateGeometry();
}

void TRadioGroup::Arrange() {
    if (m_buttons.empty())
        return;
    // Example: height 102, title 18, margin 4 leave room 80; three items get a step of 26, at y
    // 18, 44 and 70, and the 2 left over stay below the last.
    const int room = height() - TitleHeight() - kBottomMargin;
    const int step = room / static_cast<int>(m_buttons.size());
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(kLeftMargin, TitleHeight() + static_cast<int>(i) * step, width() - 2 * kLeftMargin,
                                  step);
    for (const PlacedChild &placed : m_placed) {
        if (placed.index < 0 || placed.index >= Count())
            continue;
        const QRect line = Button(placed.index)->geometry();
        // The child's height is its hint, capped by the line's height (at least 1), and it is
        // centred on the line; its width never drops below its hint.
        const int height = std::min(placed.child->sizeHint().height(), std::max(line.height(), 1));
        placed.child->setGeometry(placed.left, line.top() + (line.height() - height) / 2,
                                  std::max(placed.child->width(), placed.child->sizeHint().width()), height);
    }
}

} // namespace platform
