#include "console/FileSet.h"

#include "platform/gui/Application.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace platform;

TFrame_FileSet::TFrame_FileSet(QWidget *parent) : QFrame(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(41);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    DriveList = new TDriveComboBox(Panel1);
    DriveList->setObjectName("DriveList");
    panelLayout->addWidget(DriveList);
    layout->addWidget(Panel1);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName("Splitter1");
    DirList = new TDirectoryListBox(Splitter1);
    DirList->setObjectName("DirList");
    FileList = new TFileListBox(Splitter1);
    FileList->setObjectName("FileList");
    Splitter1->addWidget(DirList);
    Splitter1->addWidget(FileList);
    layout->addWidget(Splitter1, 1);

    connect(DriveList, &TDriveComboBox::DriveChanged, this,
            [this](const QString &root) { Guarded(DriveList, [&] { DirList->SetDirectory(root.toStdString()); }); });
    connect(DirList, &TDirectoryListBox::DirectoryChanged, this, [this](const QString &path) {
        Guarded(DirList, [&] {
            DriveList->ShowDriveOf(path.toStdString());
            FileList->SetDirectory(path.toStdString());
        });
    });
    for (QWidget *list :
         {static_cast<QWidget *>(DriveList), static_cast<QWidget *>(DirList), static_cast<QWidget *>(FileList)})
        list->installEventFilter(this);

    // Pictures live in the pictures folder, when the user has one.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    OpenFolder((!pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath()).toStdString());
}

void TFrame_FileSet::OpenFolder(const std::string &path) { DirList->SetDirectory(path); }

bool TFrame_FileSet::eventFilter(QObject *watched, QEvent *event) {
    // Focus enters the frame only when it moves here from another control of
    // the window: not when the window is activated again or a dialog or popup
    // closes, and not when it moves from one list of the frame to another.
    if (event->type() == QEvent::FocusOut) {
        // The widget taking the focus is already the application's focus widget.
        const QWidget *next = QApplication::focusWidget();
        m_focusStaysInside = next && isAncestorOf(next);
    } else if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool fromInside = m_focusStaysInside;
        m_focusStaysInside = false;
        if (!fromInside && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit ListEnter(watched);
    }
    return QFrame::eventFilter(watched, event);
}
