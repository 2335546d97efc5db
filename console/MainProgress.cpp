#include "console/Main.h"

#include "ui_Main.h"

#include "platform/gui/Application.h"
#include "shared/Unt_Progress.h"

#include <map>

// The download progress of the picture downloads and the activity and HTTP
// status texts of every transfer, from the HTTP client's work events.

using namespace platform;

namespace {

enum { msgRefreshing = 0, msgDownloading = 22 };

// HTTP status code -> message line.
const std::map<int, int> &StatusLines() {
    static const std::map<int, int> lines = {{200, 71}, {203, 24}, {204, 25}, {301, 26}, {302, 27}, {305, 28},
                                             {400, 29}, {401, 30}, {404, 31}, {406, 32}, {407, 33}, {408, 34},
                                             {409, 35}, {414, 36}, {415, 37}, {500, 38}, {501, 39}, {502, 40},
                                             {503, 41}, {504, 42}, {505, 43}};
    return lines;
}

} // namespace

void TConsole::HTTPcWorkBegin(QObject *, TWorkMode, std::int64_t countMax) {
    ui->CheckList->setCursor(Qt::WaitCursor);
    if (!FormProgress)
        return;
    FormProgress->SetPosition(0);
    FormProgress->SetMax(countMax);
    FormProgress->Dock(StatusBar, 1, 1);
    if ((State == stJobRunning || Busy) && HTTPc.Tag() == 0)
        FormProgress->show();
}

void TConsole::HTTPcWork(QObject *, TWorkMode, std::int64_t count) {
    if (FormProgress && (State == stJobRunning || Busy) && HTTPc.Tag() == 0)
        FormProgress->SetPosition(count);
    if (State == stRefreshing)
        StatusBar->SetPanelText(1, Msg(msgRefreshing));
    else if (State == stJobRunning)
        StatusBar->SetPanelText(1, Msg(msgDownloading));
    if (auto *app = Application())
        app->ProcessMessages();
}

void TConsole::HTTPcWorkEnd(QObject *, TWorkMode) {
    std::exception_ptr error;
    try {
        ui->CheckList->unsetCursor();
        if (FormProgress && !FormProgress->isHidden())
            FormProgress->close();
    } catch (...) {
        error = std::current_exception();
    }
    const auto line = StatusLines().find(HTTPc.ResponseCode());
    if (line != StatusLines().end())
        StatusBar->SetPanelText(1, Msg(line->second));
    if (error)
        std::rethrow_exception(error);
}
