#pragma once
// The folder list of a files frame: the open folder with the folders above
// it, then its subfolders. Opening an item (double click or Enter) makes it
// the open folder and reports it; linked to a file list it refills that list.

#include <QListWidget>

#include <string>

namespace platform {

class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget *parent = nullptr);

    const std::string &Directory() const { return m_directory; }
    // Opens a folder and reports it; a folder that cannot be listed still
    // becomes the open folder, with no subfolders.
    void SetDirectory(const std::string &path);
    // The folder an item stands for.
    std::string ItemPath(int index) const;

signals:
    void DirectoryChanged(const QString &path);

private:
    void Fill();

    std::string m_directory;
};

} // namespace platform
