#pragma once
// The drive list of a files frame: the roots of DriveRoots(). Choosing one
// reports it; linked to a folder list it refills that list.

#include <QComboBox>

#include <string>
#include <vector>

namespace platform {

class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget *parent = nullptr);

    // Fills the list; the machine's roots unless given.
    void SetDrives(const std::vector<std::string> &roots);
    std::string Drive() const;
    // Shows the root that holds path (the longest one), without reporting it.
    void ShowDriveOf(const std::string &path);

    // Reads the roots again before the list opens, so a volume mounted
    // since shows up.
    void showPopup() override;

signals:
    void DriveChanged(const QString &root);
};

} // namespace platform
