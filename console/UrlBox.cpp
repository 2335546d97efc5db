#include "console/UrlBox.h"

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
