#pragma once
// A combo box with an edit field whose list reports when it closes (its
// close-up), and which entry, if any, the user chose in that
// opening of the list. Typed text never becomes an entry of the list: the
// entries are only those the program adds. Only a choice in the opened list
// changes the entry: the arrow and page keys and the mouse wheel, which step
// through the entries of a closed combo box, leave the entry and its text as
// they are. The entries are kept as the program gave them, each made into the
// text shown only when the list shows it.

#include <QComboBox>

#include <functional>
#include <string>
#include <vector>

namespace platform {

class TTextListModel;

class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent = nullptr);

    void SetOnCloseUp(std::function<void()> handler) { m_onCloseUp = std::move(handler); }

    int Count() const { return count(); }
    // The text of entry index; empty outside the list.
    std::string Item(int index) const;
    void AddItem(const std::string &text);
    // Replaces every entry.
    void SetItems(std::vector<std::string> items);
    int ItemIndex() const { return currentIndex(); }
    // Selects entry index (-1: none) without the edit text taking its text.
    void SetItemIndex(int index);
    // The entry the user chose in the last opening of the list; -1 when the
    // list was closed without a choice (Escape, a click elsewhere).
    int ChosenIndex() const { return m_chosen; }
    // The text of the edit field; setting it leaves the list alone. A text
    // longer than the field shows its beginning, also once the focus has
    // left the field.
    std::string Text() const;
    void SetText(const std::string &text);

    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void ShowBeginning();

    TTextListModel *m_items = nullptr;
    std::function<void()> m_onCloseUp;
    int m_chosen = -1;
};

} // namespace platform
