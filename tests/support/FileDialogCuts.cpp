#include "tests/support/FileDialogCuts.h"

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTreeView>

namespace testing_support {

namespace {

// What a view's item needs to show its text whole, as the view draws it.
int ItemNeed(QAbstractItemView &view, const QModelIndex &index) {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(16, 16);
    option.features |= QStyleOptionViewItem::HasDisplay;
    return view.itemDelegateForIndex(index)->sizeHint(option, index).width();
}

std::string Text(const QString &text) { return QString(text).remove('&').toStdString(); }

} // namespace

bool FileDialogLoaded(QFileDialog &dialog, int rows) {
    auto *view = dialog.findChild<QTreeView *>("treeView");
    if (!view || !view->model())
        return false;
    const QModelIndex root = view->rootIndex();
    const int count = view->model()->rowCount(root);
    if (count < rows)
        return false;
    for (int row = 0; row < count; ++row)
        if (view->model()->index(row, 2, root).data().toString().isEmpty())
            return false;
    return true;
}

std::vector<std::string> FileDialogCuts(QFileDialog &dialog) {
    auto *view = dialog.findChild<QTreeView *>("treeView");
    auto *places = dialog.findChild<QListView *>("sidebar");
    if (!view || !places)
        return {"no list or no places"};
    std::vector<std::string> cut;
    const QHeaderView *header = view->header();
    const QAbstractItemModel *model = view->model();
    // A name longer than the screen allows is cut (in its middle); other
    // texts never are.
    const QRect area = dialog.screen() ? dialog.screen()->availableGeometry() : QRect();
    const bool roomLeft = dialog.frameGeometry().width() < area.width() - 2;
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int width = header->sectionSize(column);
        total += width;
        const std::string heading = Text(model->headerData(column, Qt::Horizontal).toString());
        if (header->sectionSizeHint(column) > width)
            cut.push_back("heading " + heading);
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            if (ItemNeed(*view, index) > width && (column > 0 || roomLeft))
                cut.push_back(heading + " \"" + Text(index.data().toString()) + "\"");
        }
    }
    if (total > view->viewport()->width())
        cut.push_back("the columns run past the list");
    for (int row = 0; row < places->model()->rowCount(); ++row) {
        const QModelIndex index = places->model()->index(row, 0);
        if (ItemNeed(*places, index) > places->viewport()->width())
            cut.push_back("place \"" + Text(index.data().toString()) + "\"");
    }
    return cut;
}

} // namespace testing_support
