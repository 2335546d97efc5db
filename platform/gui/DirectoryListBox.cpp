/*
 * Builds the folder list from the open folder alone: SetDirectory cleans the path, Fill rebuilds
 * every item, then the change is reported. Each item keeps its full path under PathRole, so
 * opening an item hands that path back to SetDirectory and the list is rebuilt around it. The
 * chain from the root shows open icons, indented one level per folder; the subfolders follow one
 * level deeper, with closed icons.
 */
#include "platform/gui/DirectoryListBox.h"

#include <QDir>
#include <QStyle>

namespace platform {

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int Indent = 2; // blanks per level

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget *parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { SetDirectory(item->data(PathRole).toString().toStdString()); });
}

void TDirectoryListBox::SetDirectory(const std::string &path) {
    // An empty path opens the root; cleanPath drops doubled and trailing slashes, so "/usr//lib/"
    // becomes "/usr/lib".
    m_directory = QDir::cleanPath(QString::fromStdString(path.empty() ? "/" : path)).toStdString();
    Fill();
    emit DirectoryChanged(QString::fromStdString(m_directory));
}

std::string TDirectoryListBox::ItemPath(int index) const {
    const QListWidgetItem *it = item(index);
    return it ? it->data(PathRole).toString().toStdString() : std::string();
}

void TDirectoryListBox::Fill() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QString current = QString::fromStdString(m_directory);

    // The root, then every folder down to the open one.
    QStringList parts = current.split('/', Qt::SkipEmptyParts);
    QString path = "/";
    auto *root = new QListWidgetItem(open, "/");
    root->setData(PathRole, path);
    addItem(root);
    int level = 1;
    for (const QString &part : parts) {
        // The root's path already ends in a slash: "/" and "usr" give "/usr", then "/usr/lib", not
        // "//usr".
        path = path == "/" ? "/" + part : path + "/" + part;
        auto *it = new QListWidgetItem(open, QString(level * Indent, ' ') + part);
        it->setData(PathRole, path);
        addItem(it);
        ++level;
    }
    // The last item of the chain, the open folder itself, becomes current.
    setCurrentRow(count() - 1);

    const QDir dir(current);
    const QStringList subfolders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString &name : subfolders) {
        auto *it = new QListWidgetItem(closed, QString(level * Indent, ' ') + name);
        it->setData(PathRole, dir.filePath(name));
        addItem(it);
    }
}

} // namespace platform
