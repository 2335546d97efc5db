#pragma once
// A list box whose items carry a check mark: items by index, the selected
// item, an optional sorted mode (letter case ignored) in which added items
// take their sorted place, and the events of a check-mark click and of a
// released key (as a virtual key code).

#include <QListWidget>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget *parent = nullptr);

    int Count() const { return count(); }
    // The text of item index; empty outside the list.
    std::string Item(int index) const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);

    // Adds an unchecked item at the end, or at its sorted place in a sorted
    // list (after the items equal to it); returns its index.
    int Add(const std::string &text);
    // Adds many items (text, checked) as one by one with Add and SetChecked
    // would, at the cost of one sort of the list rather than one search and
    // insertion per item.
    void AddAll(const std::vector<std::pair<std::string, bool>> &items);
    void Delete(int index);
    void Clear();
    // Exchanges text and check mark of two items; the selection stays where it is.
    void Exchange(int a, int b);
    // The index of the first item equal to text, letter case ignored; -1 when none.
    int IndexOf(const std::string &text) const;

    // The selected item; -1 when none. Setting an index outside the list
    // clears the selection.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // Sorted mode: switching it on sorts the items at once (stable, so equal
    // texts keep their order); switching it off leaves the order as it is.
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);

    // The background colour as 0x00BBGGRR: blue in the high byte, red in the
    // low one.
    void SetColor(std::uint32_t color);

signals:
    // The user toggled a check mark (by mouse or by the space bar).
    void ClickCheck();
    // A key was released; the code is a virtual key (VirtualKey.h).
    void KeyUp(int key);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QListWidgetItem *NewItem(const QString &text, bool checked) const;
    // Sorts the items (stable, so equal texts keep their order); the selected
    // item stays selected.
    void SortItems();

    bool m_sorted = false;
    int m_quiet = 0; // >0 while the list itself changes check states
};

} // namespace platform
