/*
 * Lists the plain files of the folder, sorted by name without regard to case, keeping those the
 * mask matches. Setting the folder or the mask reads the folder again, and the clear drops the
 * selection with it. Presses and releases go through m_ownKeys, so KeyUp is sent only for a
 * release whose press the list had.
 */
#include "platform/gui/FileListBox.h"

#include "platform/gui/VirtualKey.h"

#include <QDir>
#include <QKeyEvent>

namespace platform {

TFileListBox::TFileListBox(QWidget *parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TFileListBox::SetDirectory(const std::string &path) {
    m_directory = path;
    Update();
}

void TFileListBox::SetMask(const std::string &mask) {
    m_mask = TFileMask(mask);
    Update();
}

void TFileListBox::Update() {
    clear();
    // With no folder the list stays empty, rather than QDir("") reading the current directory.
    if (m_directory.empty())
        return;
    const QDir dir(QString::fromStdString(m_directory));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString &name : names)
        if (m_mask.Matches(name.toStdString()))
            addItem(name);
}

std::string TFileListBox::FileName() const {
    const int index = ItemIndex();
    if (index < 0)
        return {};
    return QDir(QString::fromStdString(m_directory)).filePath(item(index)->text()).toStdString();
}

int TFileListBox::ItemIndex() const {
    const QList<QListWidgetItem *> selected = selectedItems();
    // SingleSelection, set in the constructor, leaves at most one selected item.
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TFileListBox::SetItemIndex(int index) {
    if (index >= 0 && index < count())
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
}

void TFileListBox::keyPressEvent(QKeyEvent *event) {
    m_ownKeys.Pressed(*event);
    QListWidget::keyPressEvent(event);
}

void TFileListBox::keyReleaseEvent(QKeyEvent *event) {
    QListWidget::keyReleaseEvent(event);
    if (m_ownKeys.Released(*event))
        emit KeyUp(VirtualKeyFromQt(event->key()));
}

void TFileListBox::focusOutEvent(QFocusEvent *event) {
    // A release after the focus has gone reaches another widget, so the presses noted here are
    // forgotten.
    m_ownKeys.Clear();
    QListWidget::focusOutEvent(event);
}

} // namespace platform
