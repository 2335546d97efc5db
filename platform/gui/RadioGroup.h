#pragma once
// A group box holding a list of choices as radio buttons: the items are texts that can be cleared and
// refilled, one item (or none, -1) is selected, and the buttons share the
// group's height evenly from top to bottom. Other child widgets placed in the
// group (from a form file) keep their own place.
//
// From the keyboard the group is one tab stop, placed in the window's tab
// order where the group stands (after the control before it): Tab reaches the
// selected item (the first one when none is), and the arrow keys select the
// previous or next item, round the ends, as in every desktop dialog.

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QRadioButton;

namespace platform {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList &items);
    void ClearItems();
    void AddItem(const QString &text);
    int Count() const { return static_cast<int>(m_buttons.size()); }
    // The button of item index.
    QRadioButton *Button(int index) const { return m_buttons.at(static_cast<std::size_t>(index)); }

    // The selected item; -1 when none is. Setting an index outside the items
    // selects none. Setting it does not emit Click.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // Keeps a child widget on the line of an item, left pixels from the
    // group's left edge (in the room its text leaves): it follows the item
    // when the group's size changes, and the lines are tall enough for it.
    void PlaceOnItem(QWidget *child, int index, int left);

    // Room for the title and every item at the present font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user selected an item.
    void Click();

protected:
    // A longer text of an item or a larger font asks for more room.
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Arrange();
    // Only the selected item (else the first one that can take the focus) is
    // reached with Tab; the others take the focus only when clicked.
    void UpdateTabStop();
    // Selects the item step places after from (round the ends), skipping
    // items that cannot take the focus, and gives it the focus.
    void SelectNext(QRadioButton *from, int step);
    // The new item follows the group's last item in the tab order, or the
    // control before the group.
    void PlaceInTabOrder(QRadioButton *button);

    int TitleHeight() const;
    int LineHeight() const;

    std::vector<QRadioButton *> m_buttons;
    struct PlacedChild {
        QWidget *child;
        int index;
        int left;
    };
    std::vector<PlacedChild> m_placed;
};

} // namespace platform
