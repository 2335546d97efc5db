#pragma once
// The browser's address box: an editable combo box whose text is the address
// to open and whose list is the history of the addresses that finished
// loading in this run, in the order first reached, without duplicates
// (letter case ignored). Typing never adds to the list. The history keeps the
// newest Capacity addresses. A key released in the box is reported only when
// its press went to the box too.

#include "platform/gui/OwnKeys.h"

#include <QComboBox>

#include <string>
#include <vector>

class TUrlBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int Capacity = 50;

    explicit TUrlBox(QWidget *parent = nullptr);

    // The text of the edit field.
    QString text() const { return currentText(); }
    void setText(const QString &text) { setEditText(text); }

    // Appends text unless the history holds it; drops the oldest beyond Capacity.
    void AddToHistory(const std::string &text);
    std::vector<std::string> History() const;

signals:
    // A key was released whose press went to the box too (a Qt key code).
    void KeyUp(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    platform::TOwnKeys m_ownKeys;
};
