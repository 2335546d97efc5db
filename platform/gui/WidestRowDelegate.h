#pragma once
// Draws a list's rows as the style does, and gives every row the size of the
// row with the widest text: a list whose rows all have one size lays out
// hundreds of thousands of rows at once without measuring each, while its
// horizontal scroll extent still reaches the end of its longest text.

#include <QFontMetricsF>
#include <QStyledItemDelegate>

#include <functional>

namespace platform {

// The width of text as a row of a list measures it, in whole pixels.
int TextWidthIn(const QFontMetricsF &metrics, const QString &text);

class TWidestRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // widestText gives the width of the list's widest text, as TextWidthIn
    // measures it in the list's font.
    TWidestRowDelegate(std::function<int()> widestText, QObject *parent);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::function<int()> m_widestText;
};

} // namespace platform
