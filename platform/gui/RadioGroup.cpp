#include "platform/gui/RadioGroup.h"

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
    for (auto *button : m_buttons)
        delete button;
    m_buttons.clear();
}

void TRadioGroup::AddItem(const QString &text) {
    auto *button = new QRadioButton(text, this);
    // Exclusive among the group's buttons only, and no button at all may be
    // selected: the selection is kept here.
    button->setAutoExclusive(false);
    connect(button, &QRadioButton::clicked, this, [this, button] {
        for (auto *other : m_buttons)
            other->setChecked(other == button);
        emit Click();
    });
    m_buttons.push_back(button);
    button->lower(); // other children placed over an item stay on top
    button->show();
    Arrange();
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
}

void TRadioGroup::resizeEvent(QResizeEvent *event) {
    QGroupBox::resizeEvent(event);
    Arrange();
}

void TRadioGroup::Arrange() {
    if (m_buttons.empty())
        return;
    const int room = height() - kTitleHeight - kBottomMargin;
    const int step = room / static_cast<int>(m_buttons.size());
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(kLeftMargin, kTitleHeight + static_cast<int>(i) * step, width() - 2 * kLeftMargin,
                                  step);
}

} // namespace platform
