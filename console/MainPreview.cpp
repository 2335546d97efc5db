#include "Main.h"

#include "ui_Main.h"

// The preview of a file of the files frame or of an image-set entry. Until
// the preview window exists these open nothing.

void TConsole::Frame_FileSet1FileListDblClick(QObject *) {}

void TConsole::ItemPreviewClick(QObject *) { Frame_FileSet1FileListDblClick(ui->CheckList); }
