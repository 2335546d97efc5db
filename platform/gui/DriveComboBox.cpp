/*
 * Keeps each root as both the text and the data of its entry. Only a user's activation sends
 * DriveChanged; every refill and selection of the program's own runs with the signals blocked.
 */
#include "platform/gui/DriveComboBox.h"

#include "platform/Drives.h"

#include <QSignalBlocker>

namespace platform {

TDriveComboBox::TDriveComboBox(QWidget *parent) : QComboBox(parent) {
    SetDrives(DriveRoots());
    connect(this, &QComboBox::activated, this, [this](int index) { emit DriveChanged(itemData(index).toString()); });
}

void TDriveComboBox::SetDrives(const std::vector<std::string> &roots) {
    const QSignalBlocker quiet(this);
    clear();
    for (const std::string &root : roots)
        addItem(QString::fromStdString(root), QString::fromStdString(root));
}

void TDriveComboBox::showPopup() {
    const QString shown = currentData().toString();
    SetDrives(DriveRoots());
    const QSignalBlocker quiet(this);
    // findData gives -1 when the root shown before is gone, which leaves no entry selected.
    setCurrentIndex(findData(shown));
    QComboBox::showPopup();
}

std::string TDriveComboBox::Drive() const { return currentData().toString().toStdString(); }

void TDriveComboBox::ShowDriveOf(const std::string &path) {
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < count(); ++i) {
        const std::string root = itemData(i).toString().toStdString();
        // "/" holds every path; another root must equal path or be followed by a slash in it, so
        // "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab". Of "/" and "/mnt/a", the longer one wins.
        const bool holds = root == "/" || path == root || path.starts_with(root + "/");
        if (holds && (best < 0 || root.size() > bestLength)) {
            best = i;
            bestLength = root.size();
        }
    }
    const QSignalBlocker quiet(this);
    setCurrentIndex(best);
}

} // namespace platform
