#include "agent/MainService.h"

#include "agent/WallPaper.h"

#include "ui_MainService.h"

#include <QAction>

// The changes the user asks for at once. Each runs the wallpaper job; after a
// start-up that stopped before the job existed, they do nothing.

void TMainForm::AtualizaragoraClick(QObject *) {
    if (WallPaperJob)
        WallPaperJob->Execute();
}

void TMainForm::MenuItemAction(QAction *sender) {
    if (!WallPaperJob || !sender)
        return;
    RequestedImage = sender->data().toString().toStdString();
    struct Clear {
        ~Clear() { RequestedImage.clear(); }
    } clear;
    WallPaperJob->Execute();
}

void TMainForm::WallpaperListCloseUp(QObject *) {
    // Closing the list without an entry chosen requests nothing.
    const int index = ui->WallpaperList->ItemIndex();
    if (!WallPaperJob || index < 0)
        return;
    RequestedImage = ui->WallpaperList->Item(index);
    WallPaperJob->Execute();
}
