#include "console/Main.h"
#include "console/WallPaper.h"

#include "ui_Main.h"

#include "platform/gui/Application.h"
#include "shared/Unt_Progress.h"

#include <QAction>
#include <QToolButton>

// Apply: the toolbar button, the menu item and the pop-up item run the
// wallpaper job; the HTTP client's work events drive the progress window.

using namespace platform;

void TConsole::SetUpWallpaper() {
    connect(ui->Preview, &QToolButton::clicked, this,
            [this] { Guarded(ui->Preview, [&] { ApllyClick(ui->Preview); }); });
    for (QAction *action : {ui->AplicarImage, ui->ImageApplly})
        connect(action, &QAction::triggered, this, [this, action] { Guarded(action, [&] { ApllyClick(action); }); });

    // The work events run inside the transfer; what a handler raises goes on
    // to the code that started the transfer.
    HTTPc.SetOnWorkBegin([this](TIdHTTP &, TWorkMode mode, std::int64_t total) { HTTPcWorkBegin(this, mode, total); });
    HTTPc.SetOnWork([this](TIdHTTP &, TWorkMode mode, std::int64_t count) { HTTPcWork(this, mode, count); });
    HTTPc.SetOnWorkEnd([this](TIdHTTP &, TWorkMode mode) { HTTPcWorkEnd(this, mode); });
}

void TConsole::ApllyClick(QObject *) {
    WallPaperJob = new TWallPaper(*this);
    WallPaperJob->Execute(); // the job destroys itself at its end
}

void TConsole::UndockProgress() {
    if (FormProgress && FormProgress->parentWidget() && isAncestorOf(FormProgress)) {
        FormProgress->hide();
        FormProgress->setParent(nullptr);
    }
}
