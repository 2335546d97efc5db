#pragma once
// A combo box with an edit field whose list reports when it closes (the
// original's close-up event). Typed text never becomes an entry of the list:
// the entries are only those the program adds.

#include <QComboBox>

#include <functional>
#include <string>

namespace platform {

class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent = nullptr);

    void SetOnCloseUp(std::function<void()> handler) { m_onCloseUp = std::move(handler); }

    int Count() const { return count(); }
    // The text of entry index; empty outside the list.
    std::string Item(int index) const;
    void AddItem(const std::string &text);
    int ItemIndex() const { return currentIndex(); }
    // The text of the edit field; setting it leaves the list alone.
    std::string Text() const;
    void SetText(const std::string &text);

    void hidePopup() override;

private:
    std::function<void()> m_onCloseUp;
};

} // namespace platform
