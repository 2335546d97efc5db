#pragma once
// A group box holding a list of choices as radio buttons, as the original
// class library's radio group: the items are texts that can be cleared and
// refilled, one item (or none, -1) is selected, and the buttons share the
// group's height evenly from top to bottom. Other child widgets placed in the
// group (from a form file) keep their own place.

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

signals:
    // The user selected an item.
    void Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Arrange();

    std::vector<QRadioButton *> m_buttons;
};

} // namespace platform
