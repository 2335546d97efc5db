#pragma once
// The files frame: a drive list at the top, the folder list in the middle and
// the file list at the bottom, linked so that choosing a drive opens its root
// and opening a folder lists its files. The frame reports focus entering any
// of its three lists from another control of the window.

#include "platform/gui/DirectoryListBox.h"
#include "platform/gui/DriveComboBox.h"
#include "platform/gui/FileListBox.h"

#include <QFrame>

class QSplitter;

class TFrame_FileSet : public QFrame {
    Q_OBJECT
public:
    explicit TFrame_FileSet(QWidget *parent = nullptr);

    // Opens a folder in the linked lists.
    void OpenFolder(const std::string &path);

    // Components.
    QFrame *Panel1 = nullptr;
    platform::TDriveComboBox *DriveList = nullptr;
    platform::TDirectoryListBox *DirList = nullptr;
    QSplitter *Splitter1 = nullptr;
    platform::TFileListBox *FileList = nullptr;

signals:
    // Focus entered DriveList, DirList or FileList (the sender).
    void ListEnter(QObject *list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_focusStaysInside = false; // the last focus change left one list for another
};
