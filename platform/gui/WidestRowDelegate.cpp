#include "platform/gui/WidestRowDelegate.h"

#include <QtMath>

#include <utility>

namespace platform {

int TextWidthIn(const QFontMetricsF &metrics, const QString &text) { return qCeil(metrics.horizontalAdvance(text)); }

TWidestRowDelegate::TWidestRowDelegate(std::function<int()> widestText, QObject *parent)
    : QStyledItemDelegate(parent), m_widestText(std::move(widestText)) {}

QSize TWidestRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    // The style's size of this row, with its own text's width exchanged for
    // the widest: the check mark, the margins and the height stay the style's.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int own = TextWidthIn(QFontMetricsF(option.font), index.data(Qt::DisplayRole).toString());
    const int widest = m_widestText();
    if (widest > own)
        size.rwidth() += widest - own;
    return size;
}

} // namespace platform
