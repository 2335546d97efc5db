#pragma once
// The file list of a files frame: the files of one folder whose names match
// the mask (letter case ignored), sorted by name. The selection goes when the
// folder changes.

#include "platform/FileMask.h"
#include "platform/gui/OwnKeys.h"

#include <QListWidget>

#include <string>

namespace platform {

class TFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget *parent = nullptr);

    const std::string &Directory() const { return m_directory; }
    void SetDirectory(const std::string &path);
    const std::string &Mask() const { return m_mask.Text(); }
    void SetMask(const std::string &mask);
    // Reads the folder again.
    void Update();

    // The full path of the selected file; empty when none is selected.
    std::string FileName() const;
    // The selected item; -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);

signals:
    // A key was released whose press went to the list too; the code is a
    // virtual key (VirtualKey.h).
    void KeyUp(int key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    TOwnKeys m_ownKeys;
    std::string m_directory;
    TFileMask m_mask;
};

} // namespace platform
