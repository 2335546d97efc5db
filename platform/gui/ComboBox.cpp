#include "platform/gui/ComboBox.h"

#include "platform/gui/TextListModel.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QWheelEvent>

#include <utility>

namespace platform {

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent), m_items(new TTextListModel(this)) {
    setModel(m_items);
    // Rows of one size: the list lays out hundreds of thousands of entries
    // without measuring each; its entries are cut to its width anyway.
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Emitted only for a choice of the user, never for the program's own
    // changes of the selection.
    connect(this, &QComboBox::activated, this, [this](int index) { m_chosen = index; });
}

std::string TComboBox::Item(int index) const {
    if (index < 0 || index >= count())
        return {};
    return itemText(index).toStdString();
}

void TComboBox::AddItem(const std::string &text) { m_items->Append(text); }

void TComboBox::SetItems(std::vector<std::string> items) { m_items->SetTexts(std::move(items)); }

std::string TComboBox::Text() const { return currentText().toStdString(); }

void TComboBox::SetText(const std::string &text) {
    if (QLineEdit *edit = lineEdit()) {
        edit->setText(QString::fromStdString(text));
        ShowBeginning();
    }
}

void TComboBox::ShowBeginning() {
    // A field too narrow for its text shows the part around the cursor,
    // which setText() leaves at the end.
    if (QLineEdit *edit = lineEdit())
        edit->setCursorPosition(0);
}

void TComboBox::focusOutEvent(QFocusEvent *event) {
    QComboBox::focusOutEvent(event);
    // Leaving the field (not for its own list) shows its beginning again.
    if (event->reason() != Qt::PopupFocusReason)
        ShowBeginning();
}

void TComboBox::SetItemIndex(int index) {
    const QString text = currentText();
    setCurrentIndex(index < count() ? index : -1);
    SetText(text.toStdString());
}

void TComboBox::showPopup() {
    m_chosen = -1;
    QComboBox::showPopup();
}

void TComboBox::hidePopup() {
    const bool wasShown = view() && view()->isVisible();
    QComboBox::hidePopup();
    // A click on an entry closes the list before the combo takes the entry:
    // the report follows once the event that closed the list is done, so the
    // handler sees the chosen entry.
    if (wasShown)
        QTimer::singleShot(0, this, [this] {
            if (m_onCloseUp)
                m_onCloseUp();
        });
}

void TComboBox::keyPressEvent(QKeyEvent *event) {
    // The keys by which a closed combo box steps to another entry. Alt+Down
    // (and F4) still opens the list, and Ctrl with an arrow goes to the edit
    // field's completion; Home and End move the edit field's cursor.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    bool steps = false;
    switch (event->key()) {
    case Qt::Key_Up: steps = !(modifiers & Qt::ControlModifier); break;
    case Qt::Key_Down: steps = !(modifiers & (Qt::AltModifier | Qt::ControlModifier)); break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: steps = true; break;
    default: break;
    }
    if (steps) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TComboBox::wheelEvent(QWheelEvent *event) {
    // Left to the window around the combo box, as over any other field.
    event->ignore();
}

} // namespace platform
