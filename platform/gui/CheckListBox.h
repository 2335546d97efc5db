#pragma once
// A list box whose items carry a check mark: items by index, the selected
// item, an optional sorted mode (letter case ignored) in which added items
// take their sorted place, and the events of a check-mark click and of a
// released key (as a virtual key code). Every row has the size of the row
// with the widest text, so laying out hundreds of thousands of items, as
// each change does, measures none of them; each text is measured once, as it
// comes in.

#include "platform/gui/OwnKeys.h"
#include "platform/gui/WidthTally.h"

#include <QListWidget>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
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

    // Items (text, checked) made ready for AddPrepared on any thread, with
    // the order a sorted list gives them when sorted is set: the slow part of
    // a large addition, done away from the window.
    struct TPreparedItems {
        std::vector<std::pair<QString, bool>> items;
        // The indexes of items in sorted order; empty when not sorted.
        std::vector<std::size_t> sortedOrder;
    };
    static TPreparedItems PrepareItems(const std::vector<std::pair<std::string, bool>> &items, bool sorted);
    // Adds prepared items as AddAll does. Whenever adding has taken a slice
    // of time, between() runs (it may handle the window's events) before the
    // next slice. When the list was changed meanwhile by anything else, the
    // adding stops there and the result is false.
    static constexpr std::chrono::milliseconds AddSlice{20};
    bool AddPrepared(const TPreparedItems &prepared, const std::function<void()> &between = {},
                     std::chrono::milliseconds slice = AddSlice);
    void Delete(int index);
    void Clear();
    // Exchanges text and check mark of two items; the selection stays where it is.
    void Exchange(int a, int b);
    // The index of the first item equal to text, letter case ignored; -1 when none.
    int IndexOf(const std::string &text) const;

    // Follows one item through the list's changes: the item at index takes a
    // mark that moves with its text and check mark when items are exchanged
    // or sorted, and leaves with the item when it is deleted or the list is
    // cleared. Returns the mark; 0 (no mark) when index is outside the list.
    std::uint64_t Follow(int index);
    // Where the item of mark is now; -1 once it has left the list.
    int FollowedIndex(std::uint64_t mark) const;
    // Takes the mark off its item, when the item is still in the list.
    void Unfollow(std::uint64_t mark);

    // The selected item; -1 when none. Setting an index outside the list
    // clears the selection.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // Sorted mode: switching it on sorts the items at once (stable, so equal
    // texts keep their order); switching it off leaves the order as it is.
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);

    // The background colour as 0x00BBGGRR: blue in the high byte, red in the
    // low one. The text takes the colour that reads on it.
    void SetColor(std::uint32_t color);

signals:
    // The user toggled a check mark (by mouse or by the space bar).
    void ClickCheck();
    // A key was released whose press went to the list too; the code is a
    // virtual key (VirtualKey.h).
    void KeyUp(int key);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    TOwnKeys m_ownKeys;
    QListWidgetItem *NewItem(const QString &text, bool checked) const;
    // Sorts the items (stable, so equal texts keep their order); the selected
    // item stays selected.
    void SortItems();

    // The width of text in the list's font.
    int TextWidth(const QString &text) const;
    // Lays the rows out again when the widest text is no longer widest.
    void WidestChangedFrom(int widest);

    TWidthTally m_widths;
    bool m_sorted = false;
    int m_quiet = 0; // >0 while the list itself changes check states
    std::uint64_t m_lastMark = 0;
};

} // namespace platform
