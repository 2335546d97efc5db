/*
 * Keeps the texts as std::string and makes a QString only when data() asks for a row; SetTexts
 * replaces the list inside a model reset and Append adds one row at the end between insert
 * notices, so attached views stay in step.
 */
#include "platform/gui/TextListModel.h"

#include <utility>

namespace platform {

TTextListModel::TTextListModel(QObject *parent) : QAbstractListModel(parent) {}

void TTextListModel::SetTexts(std::vector<std::string> texts) {
    beginResetModel();
    m_texts = std::move(texts);
    m_texts.shrink_to_fit();
    endResetModel();
}

void TTextListModel::Append(std::string text) {
    const int row = static_cast<int>(m_texts.size());
    beginInsertRows(QModelIndex(), row, row);
    m_texts.push_back(std::move(text));
    endInsertRows();
}

int TTextListModel::rowCount(const QModelIndex &parent) const {
    // Rows exist only under the root; any valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
}

QVariant TTextListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_texts.size()))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return QString::fromStdString(m_texts[static_cast<std::size_t>(index.row())]);
}

} // namespace platform
