#pragma once
// A read-only list of texts for a list or combo box, which keeps each text
// once as the program gave it and makes the text to show only when a view
// asks for it: a few hundred thousand entries cost little more than their
// characters.

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace platform {

class TTextListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TTextListModel(QObject *parent = nullptr);

    // Replaces every text.
    void SetTexts(std::vector<std::string> texts);
    void Append(std::string text);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::string> m_texts;
};

} // namespace platform
