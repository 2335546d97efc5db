#include "FileSet.h"

#include <QDir>
#include <QEvent>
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
            [this](const QString &root) { DirList->SetDirectory(root.toStdString()); });
    connect(DirList, &TDirectoryListBox::DirectoryChanged, this, [this](const QString &path) {
        DriveList->ShowDriveOf(path.toStdString());
        FileList->SetDirectory(path.toStdString());
    });
    for (QWidget *list : {static_cast<QWidget *>(DriveList), static_cast<QWidget *>(DirList),
                          static_cast<QWidget *>(FileList)})
        list->installEventFilter(this);

    // Pictures live in the pictures folder, when the user has one.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    OpenFolder((!pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath()).toStdString());
}

void TFrame_FileSet::OpenFolder(const std::string &path) { DirList->SetDirectory(path); }

bool TFrame_FileSet::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn)
        emit ListEnter(watched);
    return QFrame::eventFilter(watched, event);
}
