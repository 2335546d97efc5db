#include "console/UrlBox.h"

#include <QKeyEvent>
#include <QLineEdit>

TUrlBox::TUrlBox(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TUrlBox::AddToHistory(const std::string &text) {
    const QString item = QString::fromStdString(text);
    if (findText(item, Qt::MatchFixedString) >= 0)
        return;
    // Adding and removing items leaves the edit text as it is.
    const QString edit = currentText();
    addItem(item);
    while (count() > Capacity)
        removeItem(0);
    setEditText(edit);
}

std::vector<std::string> TUrlBox::History() const {
    std::vector<std::string> items;
    for (int i = 0; i < count(); ++i)
        items.push_back(itemText(i).toStdString());
    return items;
}

// Keys typed into the box reach the combo box, which hands them to its line edit.
void TUrlBox::keyPressEvent(QKeyEvent *event) {
    m_ownKeys.Pressed(*event);
    QComboBox::keyPressEvent(event);
}

void TUrlBox::keyReleaseEvent(QKeyEvent *event) {
    const bool own = m_ownKeys.Released(*event);
    QComboBox::keyReleaseEvent(event);
    if (own)
        emit KeyUp(event->key(), event->modifiers());
}

void TUrlBox::focusOutEvent(QFocusEvent *event) {
    m_ownKeys.Clear();
    QComboBox::focusOutEvent(event);
}
